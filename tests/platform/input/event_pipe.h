// Writing evdev records into a pipe or FIFO, as a device node would hand them out.
#pragma once

#include <linux/input.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace korvane::input::testing {

inline input_event record(std::int64_t ms, unsigned short type, unsigned short code, int value) {
    input_event event{};
    event.input_event_sec = static_cast<decltype(event.input_event_sec)>(ms / 1000);
    event.input_event_usec = static_cast<decltype(event.input_event_usec)>((ms % 1000) * 1000);
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}
inline input_event key(std::int64_t ms, unsigned short code, int value) {
    return record(ms, EV_KEY, code, value);
}
inline input_event report(std::int64_t ms) {
    return record(ms, EV_SYN, SYN_REPORT, 0);
}

// Writes whole records; false when the write failed.
inline bool writeRecords(int fd, const std::vector<input_event>& records) {
    const auto* bytes = reinterpret_cast<const char*>(records.data());
    std::size_t left = records.size() * sizeof(input_event);
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n <= 0) {
            return false;
        }
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace korvane::input::testing
