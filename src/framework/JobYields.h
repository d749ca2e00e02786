#pragma once

namespace FrameWork::JobSystem {

// One of the fixed markers a job step yields to say where its next step runs.
class JobYieldMarker {
public:
    enum class Kind { SwitchToWorker, SwitchToMain, Yield };
    constexpr explicit JobYieldMarker(Kind kind) : m_kind(kind) {}
    constexpr Kind GetKind() const { return m_kind; }

private:
    Kind m_kind;
};

// What a job step yields besides plain values.
class JobYields {
public:
    static constexpr JobYieldMarker SwitchToWorker{JobYieldMarker::Kind::SwitchToWorker};
    static constexpr JobYieldMarker SwitchToMain{JobYieldMarker::Kind::SwitchToMain};
    static constexpr JobYieldMarker Yield{JobYieldMarker::Kind::Yield};

    // A sleep condition: a job that yields one sleeps while ShouldYield()
    // answers true. The main thread asks once per frame, so the answer must
    // be safe to compute there.
    class BaseJobYield {
    public:
        virtual ~BaseJobYield() = default;
        virtual bool ShouldYield() { return false; }
    };
};

}  // namespace FrameWork::JobSystem
