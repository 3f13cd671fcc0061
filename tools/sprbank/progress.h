// A progress bar on stderr for long jobs, drawn only when stderr is a
// terminal and the job has enough steps to be worth watching.
#pragma once

#include <cstddef>
#include <string>

namespace tool {

class Progress {
public:
    // `what` names the job ("encoding", "drawing frames"); nothing is shown
    // for fewer than kFrom steps or when stderr is not a terminal.
    Progress(std::string what, size_t total);
    ~Progress();  // finishes the line of a bar that was shown
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // `done` steps of the total are finished (not called concurrently).
    void show(size_t done);
    void step() { show(++done_); }
    bool shown() const { return shown_; }

    static constexpr size_t kFrom = 16;

private:
    std::string what_;
    size_t total_ = 0, done_ = 0;
    bool shown_ = false;
    int last_ = -1;  // bar width drawn last, so unchanged bars are not redrawn
};

}  // namespace tool
