// A WAV file as the sound source: each frame takes the file's next frame step of samples
// (frameStartSample), looping back to the start or ending after one pass.
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::companion {

class WavPlayer {
  public:
    WavPlayer(std::vector<float> mono, int sampleRate, bool loop);

    int sampleRate() const { return rate_; }
    // The samples of the next frame; false (and `out` empty) once a file played once has
    // less than a whole frame step left.
    bool next(std::vector<float>& out);
    bool finished() const;
    // Frames a single pass gives: the whole frame steps in the file.
    std::int64_t framesPerPass() const { return passFrames_; }

  private:
    std::vector<float> mono_;
    int rate_;
    bool loop_;
    std::int64_t passFrames_ = 0;
    std::int64_t frame_ = 0;
};

}  // namespace korvane::companion
