#pragma once
#include <memory>
#include <vector>

#include "framework/JobIThreadable.h"
#include "framework/JobRoutine.h"
#include "framework/ManagerInstance.h"
#include "framework/JournaledManager.h"

namespace FrameWork {

// Fronts the job scheduler on the main thread: starts its workers on demand,
// runs the main thread's share once per frame and shuts it down when no work
// is left, at quit and at the soft restart. Also keeps the scheduler's copy
// of the host clock fresh. (Its manager calls are journalled on the host, as every manager's are.)
class ThreadManager : public JournaledManager, public ManagerInstance<ThreadManager> {
public:
    ThreadManager() : JournaledManager("ThreadManager") {}

    bool IsRunning() const;

    void Register(std::shared_ptr<JobSystem::IThreadable> source);
    void Register(const std::vector<std::shared_ptr<JobSystem::IThreadable>>& sources);
    void UnRegister(const JobSystem::IThreadable* source);
    void UnRegister(const std::vector<std::shared_ptr<JobSystem::IThreadable>>& sources);

    // Starts the workers when stopped, then queues the job where the
    // scheduler is least busy.
    void StartJob(JobSystem::JobRoutine routine);
    // Starts the workers when stopped, then queues a new job of every
    // registered source.
    void StartDispatch();

    // Copies the host clock for the jobs first; then, while the scheduler
    // runs, its main-thread share, or its shutdown once it has no work.
    void InUpdate(float time) override;
    void Exit() override;
    void Reset() override;

    // The scene-loaded hook that stamps the time since the scene was loaded.
    void OnCreate() override;
    void OnDestroy() override;

private:
    host::Host* m_host = nullptr;
    int m_sceneLoadedHandler = 0;
};

}  // namespace FrameWork
