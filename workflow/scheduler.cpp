#include "workflow/scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/local_clock.h"
#include "platform/secret_wipe.h"
#include "platform/upload_mutex.h"
#include "workflow/run_log.h"
#include "workflow/run_report.h"
#include "workflow/status_line.h"
#include "workflow/update_run.h"

namespace {

/// How many due seconds a job remembers: with one run an hour, the last six weeks.
constexpr std::size_t kRememberedRuns = 1000;

/// Runs `call` on the thread of the application's event loop, after the calls posted before it.
template <typename Call>
void PostToEventLoop(Call call) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

bool IsScheduled(UpdateTrigger trigger) {
    return trigger == UpdateTrigger::Schedule || trigger == UpdateTrigger::Retry;
}

/// A run the job's started state queued by itself: its schedule, a retry or its watch.
bool RunsByItself(UpdateTrigger trigger) {
    return IsScheduled(trigger) || trigger == UpdateTrigger::SourceChanged;
}

}  // namespace

std::string DescribeJobSchedule(const JobSchedule& schedule) {
    char text[48];
    if (schedule.mode == ScheduleMode::Hours) {
        std::snprintf(text, sizeof text, "Hourly at :%02d:%02d", schedule.time.minute,
                      schedule.time.second);
    } else {
        std::snprintf(text, sizeof text, "Daily %02d:%02d:%02d", schedule.time.hour,
                      schedule.time.minute, schedule.time.second);
    }
    return text;
}

std::string DescribeJobsSummary(const std::vector<JobState>& states) {
    const JobState* next = nullptr;
    const JobState* failed = nullptr;
    for (const JobState& state : states) {
        if (state.started && state.nextDue &&
            (next == nullptr || *state.nextDue < *next->nextDue)) {
            next = &state;
        }
        if (state.lastOutcome && !state.lastOutcome->Completed() &&
            (failed == nullptr || state.lastOutcome->started > failed->lastOutcome->started)) {
            failed = &state;
        }
    }
    std::string summary;
    if (next != nullptr) {
        summary = "Next job: " + next->name + " " + DescribeMoment(*next->nextDue);
    }
    if (failed != nullptr) {
        summary += (summary.empty() ? "" : " | ") + std::string("Last failure: ") + failed->name +
                   ": " + failed->lastOutcome->reason;
    }
    return summary;
}

CScheduler::CScheduler(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

CScheduler::~CScheduler() = default;

void CScheduler::SetJob(const std::string& name, JobSource source) {
    Job& job = jobs_[name];
    job.source = std::move(source);
    FollowSource(name, job);
    emit Changed();
}

void CScheduler::RemoveJob(const std::string& name) {
    const auto found = jobs_.find(name);
    if (found == jobs_.end()) {
        return;
    }
    DropWatch(found->second);
    jobs_.erase(found);
    std::erase_if(queue_, [&name](const QueuedRun& run) { return run.name == name; });
    emit Changed();
}

bool CScheduler::HasJob(const std::string& name) const {
    return jobs_.count(name) != 0;
}

std::vector<std::string> CScheduler::JobNames() const {
    std::vector<std::string> names;
    for (const auto& [name, job] : jobs_) {
        names.push_back(name);
    }
    return names;
}

void CScheduler::Start(const std::string& name) {
    const auto found = jobs_.find(name);
    if (found == jobs_.end()) {
        return;
    }
    if (!found->second.started) {
        found->second.started = true;
        found->second.previousTick = CurrentTime();
    }
    FollowSource(name, found->second);
    emit Changed();
}

void CScheduler::Stop(const std::string& name) {
    const auto found = jobs_.find(name);
    if (found == jobs_.end()) {
        return;
    }
    Job& job = found->second;
    job.started = false;
    job.retryDue.reset();
    job.retriesRun = 0;
    DropWatch(job);
    // A scheduled or watched run still waiting in the queue belongs to the stopped job.
    std::erase_if(queue_, [&name](const QueuedRun& run) {
        return run.name == name && RunsByItself(run.trigger);
    });
    emit Changed();
}

bool CScheduler::RunNow(const std::string& name, UpdateTrigger trigger) {
    if (!HasJob(name) || IsQueued(name)) {
        return false;
    }
    Enqueue(name, trigger);
    StartNext();
    return true;
}

bool CScheduler::RollBack(const std::string& name, int version) {
    if (!HasJob(name) || IsQueued(name)) {
        return false;
    }
    Enqueue(name, UpdateTrigger::Rollback, version);
    StartNext();
    return true;
}

bool CScheduler::IsQueued(const std::string& name) const {
    for (const QueuedRun& run : queue_) {
        if (run.name == name) {
            return true;
        }
    }
    return false;
}

void CScheduler::Enqueue(const std::string& name, UpdateTrigger trigger,
                         std::optional<int> rollbackVersion) {
    queue_.push_back({name, trigger, rollbackVersion});
    emit Changed();
}

void CScheduler::Tick() {
    const std::time_t now = CurrentTime();
    for (auto& [name, job] : jobs_) {
        FollowSource(name, job);
        // A job whose run waits or goes on keeps its last tick: the seconds in between are
        // looked at once it has run, so a due time that came meanwhile is not lost.
        if (!job.started || IsQueued(name) || running_ == name) {
            continue;
        }
        const std::time_t previous = job.previousTick;
        job.previousTick = now;
        if (job.retryDue && now >= *job.retryDue) {
            job.retryDue.reset();
            ++job.retriesRun;
            Enqueue(name, UpdateTrigger::Retry);
            continue;
        }
        JobSchedule schedule;
        try {
            schedule = job.source.schedule();
        } catch (const std::exception&) {
            continue;  // a job that cannot say when it runs does not run by itself
        }
        const std::optional<std::time_t> due =
            FindDueSecond(schedule.mode, schedule.time, previous, now);
        // One run per due second, even when the clock is set back over seconds that ran.
        if (!due || job.scheduledRuns.count(*due) != 0) {
            continue;
        }
        job.scheduledRuns.insert(*due);
        if (job.scheduledRuns.size() > kRememberedRuns) {
            job.scheduledRuns.erase(job.scheduledRuns.begin());
        }
        // A due run starts afresh: the retries of an earlier failure are no longer needed.
        job.retryDue.reset();
        job.retriesRun = 0;
        Enqueue(name, UpdateTrigger::Schedule);
    }
    StartNext();
}

void CScheduler::StartTicking(int periodMs) {
    timer_.start(periodMs);
}

void CScheduler::StopTicking() {
    timer_.stop();
}

void CScheduler::StartNext() {
    while (!running_ && !queue_.empty()) {
        const QueuedRun run = queue_.front();
        queue_.pop_front();
        const auto found = jobs_.find(run.name);
        if (found == jobs_.end()) {
            continue;
        }
        // Taken before the settings are gathered: gathering them may wait for the keyring in a
        // nested event loop, whose ticks must not start a second run.
        running_ = run.name;
        JobSettings settings;
        std::string problem;
        try {
            const JobSource source = found->second.source;  // the job may go meanwhile
            settings = source.settings();
        } catch (const std::exception& error) {
            problem = error.what();
        }
        if (jobs_.count(run.name) != 0) {
            jobs_[run.name].stage.clear();
        }
        emit RunStarted(run.name, run.trigger);
        emit Changed();
        if (!problem.empty()) {
            UpdateOutcome outcome;
            outcome.trigger = run.trigger;
            outcome.failure = FailureKind::File;
            outcome.reason = problem;
            outcome.started = CurrentTime();
            outcome.job = run.name;
            AppendRunLog(outcome);
            OnFinished(run.name, outcome);
            continue;
        }
        QPointer<CScheduler> self(this);
        // A run under another entry's name (the job page a window shows) is logged as the job
        // whose settings it publishes.
        const std::string loggedName = settings.job.empty() ? run.name : settings.job;
        std::thread worker([self, name = run.name, loggedName, trigger = run.trigger,
                            rollbackVersion = run.rollbackVersion,
                            settings = std::move(settings)]() mutable {
            UpdateOutcome outcome;
            {
                // Runs of every kind, also those started elsewhere in the process, never overlap.
                const std::lock_guard<std::mutex> lock(UploadMutex());
                const StageObserver onStage = [self, name](UpdateStage stage) {
                    PostToEventLoop([self, name, stage] {
                        if (self) {
                            self->OnStage(name, StageName(stage));
                        }
                    });
                };
                outcome = RunReported(settings, loggedName, [&] {
                              return rollbackVersion
                                         ? RunRollback(settings, *rollbackVersion, onStage)
                                         : RunUpdate(settings, trigger, onStage);
                          }).outcome;
                WipeSecret(settings.ftpPassword);
            }
            PostToEventLoop([self, name, outcome] {
                if (self) {
                    self->OnFinished(name, outcome);
                }
            });
        });
        worker.detach();
    }
}

void CScheduler::OnStage(const std::string& name, const std::string& stage) {
    const auto found = jobs_.find(name);
    if (found != jobs_.end() && running_ == name) {
        found->second.stage = stage;
    }
    emit StageChanged(name, stage);
    emit Changed();
}

void CScheduler::OnFinished(const std::string& name, const UpdateOutcome& outcome) {
    if (running_ == name) {
        running_.reset();
    }
    const auto found = jobs_.find(name);
    if (found != jobs_.end()) {
        Job& job = found->second;
        job.stage.clear();
        job.lastOutcome = outcome;
        PlanRetry(job, outcome);
    }
    emit RunFinished(name, outcome);
    emit Changed();
    StartNext();
}

void CScheduler::PlanRetry(Job& job, const UpdateOutcome& outcome) {
    // A run the watch asked for is retried like a scheduled one: nobody may be there to
    // publish the change by hand.
    const bool scheduled = RunsByItself(outcome.trigger);
    if (outcome.Completed() || (scheduled && outcome.failure != FailureKind::Network)) {
        job.retryDue.reset();
        job.retriesRun = 0;
        return;
    }
    // A failed immediate run leaves the schedule's retries as they were, and a stopped
    // schedule plans none.
    if (!scheduled || !job.started) {
        return;
    }
    if (outcome.trigger != UpdateTrigger::Retry) {
        job.retriesRun = 0;
    }
    constexpr int kRetryCount = static_cast<int>(std::size(kRetryDelaysSeconds));
    if (job.retriesRun >= kRetryCount) {
        job.retryDue.reset();  // the retries are used up: the next due time comes as usual
        return;
    }
    job.retryDue = CurrentTime() + kRetryDelaysSeconds[job.retriesRun];
}

void CScheduler::FollowSource(const std::string& name, Job& job) {
    WatchTarget target;
    if (job.started && job.source.watchedSource) {
        try {
            target = job.source.watchedSource();
        } catch (const std::exception&) {
            target = {};  // a job that cannot say what it watches watches nothing
        }
    }
    if (target.path.empty()) {
        DropWatch(job);
        return;
    }
    target.path = AbsoluteSourcePath(target.path);
    if (job.watch != nullptr && job.watch->Target() == target) {
        return;
    }
    DropWatch(job);
    job.watch = new CSourceWatch(target, this);
    connect(job.watch, &CSourceWatch::RunWanted, this,
            [this, name] { RunNow(name, UpdateTrigger::SourceChanged); });
}

void CScheduler::DropWatch(Job& job) {
    if (job.watch == nullptr) {
        return;
    }
    // Deleted later: the watch may be the one whose signal led here.
    job.watch->disconnect(this);
    job.watch->deleteLater();
    job.watch = nullptr;
}

std::string CScheduler::WatchedSource(const std::string& name) const {
    const auto found = jobs_.find(name);
    if (found == jobs_.end() || found->second.watch == nullptr) {
        return {};
    }
    return found->second.watch->Path();
}

JobState CScheduler::Describe(const std::string& name, const Job& job) const {
    JobState state;
    state.name = name;
    state.started = job.started;
    state.queued = IsQueued(name);
    state.running = running_ == name;
    state.stage = job.stage;
    try {
        state.schedule = job.source.schedule();
        if (job.started) {
            state.nextDue = NextDueSecond(state.schedule.mode, state.schedule.time, CurrentTime());
        }
    } catch (const std::exception&) {
    }
    state.retryDue = job.retryDue;
    state.lastOutcome = job.lastOutcome;
    return state;
}

std::optional<JobState> CScheduler::State(const std::string& name) const {
    const auto found = jobs_.find(name);
    if (found == jobs_.end()) {
        return std::nullopt;
    }
    return Describe(name, found->second);
}

std::vector<JobState> CScheduler::States() const {
    std::vector<JobState> states;
    for (const auto& [name, job] : jobs_) {
        states.push_back(Describe(name, job));
    }
    return states;
}

void CScheduler::RecordOutcome(const std::string& name, const UpdateOutcome& outcome) {
    const auto found = jobs_.find(name);
    if (found != jobs_.end()) {
        found->second.lastOutcome = outcome;
        emit Changed();
    }
}

void CScheduler::SetKnownOutcome(const std::string& name, const UpdateOutcome& outcome) {
    const auto found = jobs_.find(name);
    if (found != jobs_.end() && !found->second.lastOutcome) {
        found->second.lastOutcome = outcome;
        emit Changed();
    }
}
