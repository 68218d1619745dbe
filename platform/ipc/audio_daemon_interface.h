// The sound-analysis companion ("korvane-audio") and the window talk over the D-Bus session
// bus: the window sends commands and the style colour to the companion; the companion sends
// spectrum frames and colour blocks to the window that attached itself. Names and codes shared
// by both sides; no Qt, no libdbus here (docs/ipc.md).
#pragma once

#include <cstddef>

namespace korvane::ipc {

// The companion owns this name while it runs: one companion per user session (the name is
// what shows that it runs).
inline constexpr const char* kAudioDaemonBusName = "org.korvane.AudioRecord";
inline constexpr const char* kAudioDaemonObjectPath = "/org/korvane/AudioRecord";
inline constexpr const char* kAudioDaemonInterface = "org.korvane.AudioRecord";
// Command(in i code, in x value). Code 0 attaches the caller (its unique bus name) as the
// window the frames go to.
inline constexpr const char* kAudioCommandMethod = "Command";
// SetStyleColour(in i red, in i green, in i blue): the chosen style's levels, 0-9 each.
inline constexpr const char* kAudioStyleColourMethod = "SetStyleColour";

namespace audio_code {
inline constexpr int kAttach = 0;        // value ignored: the caller is the window
inline constexpr int kStart = 1;         // start analysing and sending
inline constexpr int kStop = 2;          // stop sending (capture pauses)
inline constexpr int kReset = 3;         // forget the analysis state (levels, peaks)
inline constexpr int kDetach = 4;        // the window goes away: send nothing more
inline constexpr int kQuit = 5;          // end the companion
inline constexpr int kRedGain = 6;       // value: the colour block's red gain, 0-255
inline constexpr int kGreenGain = 7;     // value: green gain
inline constexpr int kBlueGain = 8;      // value: blue gain
}  // namespace audio_code

// On the attached window's connection: the window's object path (window_interface.h) with
// this interface. The companion calls both without waiting for a reply.
inline constexpr const char* kAudioInputInterface = "org.korvane.AudioInput";
// Spectrum(in au values): up to kSpectrumValues values, the first 125 being 25 bands of five.
inline constexpr const char* kAudioSpectrumMethod = "Spectrum";
// Colour(in au values): up to kColourValues values; the first three are red, green, blue.
inline constexpr const char* kAudioColourMethod = "Colour";

inline constexpr std::size_t kSpectrumValues = 500;
inline constexpr std::size_t kColourValues = 6;

}  // namespace korvane::ipc
