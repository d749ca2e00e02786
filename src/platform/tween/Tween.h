#pragma once
#include <functional>
#include <memory>

namespace tween {

enum class LoopType { Restart };

// One running tween: a pass of Duration() seconds, repeated Loops() times
// (-1 without end), each pass restarting from its beginning. The runner
// advances it once per frame by the host's scaled frame time, from the frame
// after it was made on. A completed or killed tween is inactive for good.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnComplete(std::function<void()> callback);

    int Loops() const { return m_loops; }
    int CompletedLoops() const { return m_completedLoops; }
    double Elapsed() const { return m_elapsed; }
    bool IsActive() const { return m_active; }
    bool IsComplete() const { return m_complete; }
    virtual double Duration() const = 0;

    // Stops the tween. With `complete` it first jumps to the end of the pass
    // it is in (a sequence runs the callbacks it has not reached, a value
    // tween takes its end value) and runs its completion callback; a tween
    // that loops without end has no last pass, so it ends the current one.
    void Kill(bool complete = false);
    // Jumps to the end of the current pass and ends, as Kill(true).
    void Complete() { Kill(true); }

    // Runner side: moves the tween on by `dt` seconds. Callback exceptions
    // pass through; the tween's own state is consistent before each call.
    void Advance(double dt);
    long long MadeInFrame() const { return m_madeInFrame; }

protected:
    Tween();
    // Called when a pass begins (the first time and after each restart).
    virtual void BeginPass() {}
    // Moves the pass to `position` seconds from its start (never beyond
    // Duration()).
    virtual void Apply(double position) = 0;
    // The target went away: the tween ends without completion.
    virtual bool TargetGone() const { return false; }

private:
    void Finish();

    std::function<void()> m_onComplete;
    int m_loops = 1;
    int m_completedLoops = 0;
    double m_elapsed = 0;
    bool m_started = false;
    bool m_active = true;
    bool m_complete = false;
    long long m_madeInFrame = -1;
};

using TweenPtr = std::shared_ptr<Tween>;

}  // namespace tween
