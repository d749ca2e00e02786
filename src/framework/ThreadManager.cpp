/*
 * Forwards registrations to JobSystemCore and jobs to JobUtility, whose running state it asks for
 * each time rather than keeping a flag. Starting work brings the workers up, InUpdate runs the
 * main thread's share, and the first update that finds no jobs shuts them down until the next
 * start.
 */
#include "framework/ThreadManager.h"

#include "framework/JobSystemCore.h"
#include "framework/JobSystemTime.h"
#include "framework/JobUtility.h"
#include "platform/host/Host.h"

namespace FrameWork {

using JobSystem::JobSystemCore;
using JobSystem::JobUtility;

bool ThreadManager::IsRunning() const {
    return JobUtility::Running();
}

void ThreadManager::Register(std::shared_ptr<JobSystem::IThreadable> source) {
    JobSystemCore::Register(std::move(source));
}

void ThreadManager::Register(const std::vector<std::shared_ptr<JobSystem::IThreadable>>& sources) {
    for (const auto& source : sources) JobSystemCore::Register(source);
}

void ThreadManager::UnRegister(const JobSystem::IThreadable* source) {
    JobSystemCore::Unregister(source);
}

void ThreadManager::UnRegister(const std::vector<std::shared_ptr<JobSystem::IThreadable>>& sources) {
    for (const auto& source : sources) JobSystemCore::Unregister(source.get());
}

void ThreadManager::StartJob(JobSystem::JobRoutine routine) {
    if (!IsRunning()) JobUtility::InitializeWorkers();
    JobUtility::EnqueueJobOnMostFree(std::move(routine));
}

void ThreadManager::StartDispatch() {
    if (!IsRunning()) JobUtility::InitializeWorkers();
    JobSystemCore::DispatchJobs();
}

void ThreadManager::InUpdate(float time) {
    // Done ahead of the running check, so the jobs' clock advances even while the scheduler is
    // stopped.
    JobSystem::Time::Update();
    JournaledManager::InUpdate(time);
    if (!IsRunning()) return;
    if (JobUtility::HasJobs())
        JobUtility::RunJobOnMainThread();
    else
        Exit();
}

// InUpdate calls this too whenever the jobs run out, so it can run many times before the real
// quit.
void ThreadManager::Exit() {
    JournaledManager::Exit();
    JobUtility::Shutdown();
}

void ThreadManager::Reset() {
    JournaledManager::Reset();
    // Exit's work, without a quit entry in the start-up journal.
    JobUtility::Shutdown();
}

void ThreadManager::OnCreate() {
    m_host = host::Host::CurrentOrNull();
    if (!m_host) return;
    // The scene that is up when the manager comes was loaded before the
    // host's first frame.
    JobSystem::Time::SetLevelLoadedAt(0);
    // The handler captures the host rather than this manager, so it touches no member when it
    // fires.
    host::Host* owner = m_host;
    m_sceneLoadedHandler = m_host->AddSceneLoadedHandler([owner](host::Scene&, host::LoadSceneMode mode) {
        // Additively loaded scenes leave the stamp alone.
        if (mode == host::LoadSceneMode::Single) JobSystem::Time::SetLevelLoadedAt(owner->Time().time);
    });
}

void ThreadManager::OnDestroy() {
    // The pointer is compared with the current host before use, so a host that has since been
    // replaced is not touched.
    if (m_host && m_sceneLoadedHandler && m_host == host::Host::CurrentOrNull())
        m_host->RemoveSceneLoadedHandler(m_sceneLoadedHandler);
    // Zero means no handler, so a second call removes nothing.
    m_sceneLoadedHandler = 0;
}

}  // namespace FrameWork
