/*
 * Names the calling thread, first cutting the name to 15 bytes so that pthread_setname_np accepts
 * it.
 */
#include "platform/log/thread_name.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace korvane::log {

void nameThisThread(const char* name) {
    std::string cut(name, strnlen(name, 15));
    pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace korvane::log
