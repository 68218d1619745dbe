// The update service stood in for end-to-end tests: answers each query with the body of the
// first rule whose text occurs in the posted form, and 404 otherwise. Writes its port to
// PORT_FILE once it listens and serves until stdin closes.
//   update_test_server PORT_FILE [MATCH BODY]...

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/update/local_http_server.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fputs("usage: update_test_server PORT_FILE [MATCH BODY]...\n", stderr);
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> rules;
    for (int i = 2; i + 1 < argc; i += 2) rules.emplace_back(argv[i], argv[i + 1]);
    korvane::testing::LocalHttpServer server([rules](const korvane::testing::ReceivedRequest& request) {
        for (const auto& [match, body] : rules) {
            if (request.body.find(match) != std::string::npos) {
                return korvane::testing::ScriptedAnswer{200, body};
            }
        }
        return korvane::testing::ScriptedAnswer{404, "{}"};
    });
    {
        std::ofstream(std::string(argv[1]) + ".tmp") << server.port() << "\n";
        std::rename((std::string(argv[1]) + ".tmp").c_str(), argv[1]);
    }
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    for (const auto& request : server.requests()) std::cerr << "update_test_server: " << request.body.c_str() << "\n";
    return 0;
}
