/*
 * Turns the request texts of a trace into typed steps. run_steps drops the requests that no fault
 * can strike and feeds the others to one Follower, which names each step from its text and from
 * what came before, and adds the pass and the output so far. As that state builds up, a trace must
 * be followed from its start, in order, with a new Follower for each.
 */
#include "tests/reliability/run_steps.h"

#include <stdexcept>

namespace reliability {

namespace {

bool starts(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The number starts 7 characters on, after " count "; a request without one gives 0.
uint32_t write_count(const std::string& request) {
    const size_t at = request.find(" count ");
    return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(request.substr(at + 7)));
}

// An answer other than "ok " counts as 0 bytes, so a block write that failed is taken for a short
// one.
uint32_t answered_count(const std::string& answer) {
    return starts(answer, "ok ") ? static_cast<uint32_t>(std::stoul(answer.substr(3))) : 0;
}

// "3D" has no "h" behind it, so that opens in every access mode match, 3D01h among them.
bool offered_to_monitor(const std::string& request) {
    for (const char* function : {"47h", "3D", "3Ch", "3Eh", "40h", "4202h", "4400h", "0Dh"})
        if (starts(request, function))
            return true;
    return false;
}

// What the run is doing, followed request by request.
class Follower {
public:
    RunStep next(const pc::sim::TraceEntry& entry, size_t index) {
        // output_ is read before this write is added to it, so the step holds only what came
        // earlier.
        RunStep step{classify(entry), index, entry.request.find(" drive ") != std::string::npos, 0,
                     write_count(entry.request), output_};
        if (step.step == Step::ConsoleWrite) {
            output_ += step.bytes;
            // Console writes are told apart by size alone. After the first head, each write that
            // is not a line end counts as an item and starts a pass. A line end belongs to the
            // pass to come: after item 3 it gets pass 4, as does the next item.
            if (step.bytes == progress_head) {
                head_done_ = true;
            } else if (head_done_ && step.bytes != line_end) {
                ++items_;
            }
            step.pass = head_done_ ? items_ + (step.bytes == line_end ? 1 : 0) : 0;
        } else {
            step.pass = items_;
        }
        previous_ = step.step;
        return step;
    }

private:
    static constexpr uint32_t progress_head = 14;  // "Writing sector"
    static constexpr uint32_t line_end = 2;

    Step classify(const pc::sim::TraceEntry& entry) {
        const std::string& request = entry.request;
        if (starts(request, "4400h"))
            return Step::DeviceInfo;
        if (starts(request, "47h"))
            return Step::CurrentDirectory;
        // Goes by order, not by answer: the first open is OpenExisting, each later one OpenAgain.
        if (starts(request, "3D"))
            return opens_++ == 0 ? Step::OpenExisting : Step::OpenAgain;
        if (starts(request, "3Ch"))
            return Step::Create;
        if (starts(request, "3Eh")) {
            // Closes look alike in the trace, so the request just before decides; next must update
            // previous_ only after this.
            if (previous_ == Step::Create)
                return Step::CloseCreated;
            return previous_ == Step::ShortBlockWrite ? Step::CloseAtFull : Step::FinalClose;
        }
        if (starts(request, "4202h"))
            return Step::MoveToEnd;
        if (starts(request, "40h")) {
            // Comes before the test for 0 bytes, so that an empty console write is not taken for a
            // cut-off. The space after the 1 keeps out handles such as 10.
            if (request.find(" handle 1 ") != std::string::npos)
                return Step::ConsoleWrite;
            const uint32_t asked = write_count(request);
            if (asked == 0)
                return Step::CutOff;
            return answered_count(entry.answer) < asked ? Step::ShortBlockWrite : Step::BlockWrite;
        }
        // A request that passes the filter but has no branch above, such as 0Dh, stops the test
        // here and is not given a wrong name.
        throw std::logic_error("a request that the steps do not know: " + request);
    }

    int opens_ = 0;
    int items_ = 0;
    bool head_done_ = false;
    size_t output_ = 0;
    Step previous_ = Step::DeviceInfo;
};

}  // namespace

const char* step_name(Step step) {
    switch (step) {
    case Step::DeviceInfo: return "device information";
    case Step::CurrentDirectory: return "current directory";
    case Step::OpenExisting: return "open existing";
    case Step::Create: return "create";
    case Step::CloseCreated: return "close after the create";
    case Step::OpenAgain: return "open again";
    case Step::ConsoleWrite: return "progress line write";
    case Step::CutOff: return "cut-off";
    case Step::BlockWrite: return "block write";
    case Step::ShortBlockWrite: return "short block write";
    case Step::CloseAtFull: return "close at the card full";
    case Step::MoveToEnd: return "move to the end";
    case Step::FinalClose: return "close";
    }
    return "?";
}

std::vector<RunStep> run_steps(const std::vector<pc::sim::TraceEntry>& trace) {
    std::vector<RunStep> steps;
    Follower follower;
    for (size_t i = 0; i < trace.size(); ++i)
        if (offered_to_monitor(trace[i].request))
            steps.push_back(follower.next(trace[i], i));
    return steps;
}

}  // namespace reliability
