#pragma once

#include <QObject>
#include <QTimer>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "workflow/job_settings.h"
#include "workflow/schedule.h"
#include "workflow/source_watch.h"
#include "workflow/update_outcome.h"

/// When a job runs by itself: the mode and the configured time.
struct JobSchedule {
    ScheduleMode mode = ScheduleMode::Daily;
    ScheduleTime time{3, 0, 0};
};

/// "Daily 03:00:00" or "Hourly at :15:00".
std::string DescribeJobSchedule(const JobSchedule& schedule);

struct JobState;
/// What the tray and the status line say about the jobs `states` (the window's own settings
/// left out by the caller): "Next job: NAME Mon 14 Dec 03:00:00", and "Last failure: NAME:
/// <reason>" when the latest failed run is later than the latest completed one of that job;
/// empty when no job is started.
std::string DescribeJobsSummary(const std::vector<JobState>& states);

/// What the scheduler asks of a job when it needs it. All are called on the scheduler's
/// thread: `schedule` at every tick (so a changed time counts at the next tick), `settings` when
/// the job's run starts. `settings` may raise std::exception; the run then fails with its text
/// as the reason. `watchedSource` names the file (or the folder of pages, with the lists that
/// pick them) whose changes run the job while it is started
/// (its source, when WATCH is on), or is empty or unset for none; it is asked when the job is
/// set or started and at every tick, so an edited source or WATCH counts at the next tick.
struct JobSource {
    std::function<JobSchedule()> schedule;
    std::function<JobSettings()> settings;
    std::function<WatchTarget()> watchedSource = {};
};

/// What the scheduler knows about one job at one moment.
struct JobState {
    std::string name;
    /// The job runs on its schedule: started, and due times and retries count.
    bool started = false;
    /// A run of the job waits in the queue for the one before it.
    bool queued = false;
    /// A run of the job goes on, and the step it is at ("Reading", ...; empty before the first).
    bool running = false;
    std::string stage;
    JobSchedule schedule;
    /// The next due time while the job is started; none when stopped or never due.
    std::optional<std::time_t> nextDue;
    /// When a failed scheduled run is tried again.
    std::optional<std::time_t> retryDue;
    std::optional<UpdateOutcome> lastOutcome;
};

/// The one object that knows every job and decides when each runs. A job runs for one of
/// these reasons, and for no other:
///  - its due time came while it was started (Daily or Hours); each due second runs once,
///    however often the clock is set back over it, and a due time passed while no tick came
///    (the machine slept) runs once at the next tick;
///  - a retry of a scheduled or watched run that failed on the network came due (after 1, 5
///    and 15 minutes, counted per job);
///  - someone asked for it at once (RunNow);
///  - its watched source changed and settled while it was started (CSourceWatch), with
///    UpdateTrigger::SourceChanged.
/// Every run goes into one queue, and one run goes on at a time across all jobs: a job that
/// falls due while another runs waits and runs next; it is never skipped. A due time or retry
/// does not queue a job that already waits or runs; a change of the source does not queue a
/// job that already waits, but does queue one behind its running run, which may have read the
/// source before the change.
///
/// The windows, the tray and the server loop only observe it (its signals and State) and call
/// it. Lives on the thread of its owner, which must run a Qt event loop; the runs go on worker
/// threads that report back through that loop.
class CScheduler : public QObject {
    Q_OBJECT

public:
    /// The waits before the retries of a scheduled run that failed on the network, in seconds.
    static constexpr int kRetryDelaysSeconds[] = {60, 5 * 60, 15 * 60};

    explicit CScheduler(QObject* parent = nullptr);
    ~CScheduler() override;

    /// Adds the job `name`, or gives an existing one a new source while keeping its state.
    void SetJob(const std::string& name, JobSource source);
    /// Forgets the job: its queued run is dropped; a running one ends and reports on its own.
    void RemoveJob(const std::string& name);
    bool HasJob(const std::string& name) const;
    std::vector<std::string> JobNames() const;

    /// Starts the job's schedule and the watch on its source. A job already started keeps its
    /// last tick, so that a due second between that tick and the next is still found.
    void Start(const std::string& name);
    /// Stops the job's schedule and its watch, drops its pending retry and the runs they
    /// queued; a run already going on finishes.
    void Stop(const std::string& name);
    /// Queues a run of the job at once (UpdateTrigger::Immediate), whether or not it is
    /// started; it never starts the schedule. A job that runs may have one more run waiting
    /// behind it (its settings may have changed meanwhile). Returns false when the job is
    /// unknown or a run of it already waits.
    bool RunNow(const std::string& name, UpdateTrigger trigger = UpdateTrigger::Immediate);
    /// Queues a run that publishes version `version` of the job's history again (0: the one
    /// before the live page; see RunRollback), as RunNow queues an update. Returns false when
    /// the job is unknown or a run of it already waits.
    bool RollBack(const std::string& name, int version);

    /// Looks at every started job for a due time or a due retry by the program's clock, queues
    /// what came due, and starts the next run when none goes on. The watches follow the jobs'
    /// watched sources.
    void Tick();
    /// Ticks every `periodMs` by a timer of the scheduler's own (for the jobs that no window
    /// ticks); StopTicking ends it.
    void StartTicking(int periodMs = 1000);
    void StopTicking();

    /// The absolute path of the file whose changes run the job; empty when none is watched.
    std::string WatchedSource(const std::string& name) const;

    std::optional<JobState> State(const std::string& name) const;
    std::vector<JobState> States() const;
    /// A run goes on.
    bool Busy() const { return running_.has_value(); }
    /// The name of the job whose run goes on; none when no run goes on.
    const std::optional<std::string>& RunningJob() const { return running_; }
    /// Makes `outcome` the job's last outcome: a run of its page made under another entry.
    void RecordOutcome(const std::string& name, const UpdateOutcome& outcome);
    /// Gives a job the last outcome read elsewhere (the run log), when it has none of its own.
    void SetKnownOutcome(const std::string& name, const UpdateOutcome& outcome);

signals:
    /// A run of `name` began on a worker thread.
    void RunStarted(const std::string& name, UpdateTrigger trigger);
    /// The run of `name` began step `stage` ("Reading", "Replacing", "Writing", "Uploading").
    void StageChanged(const std::string& name, const std::string& stage);
    /// The run of `name` ended with `outcome` (already written to the run log).
    void RunFinished(const std::string& name, const UpdateOutcome& outcome);
    /// Anything a view shows may have changed: a job added or removed, started or stopped,
    /// queued, a retry planned.
    void Changed();

private:
    struct Job {
        JobSource source;
        bool started = false;
        std::time_t previousTick = 0;
        /// The due seconds already run, so that no second runs twice.
        std::set<std::time_t> scheduledRuns;
        std::optional<std::time_t> retryDue;
        int retriesRun = 0;
        std::string stage;
        std::optional<UpdateOutcome> lastOutcome;
        /// The watch on the job's source while it is started with one; owned by the scheduler.
        CSourceWatch* watch = nullptr;
    };
    struct QueuedRun {
        std::string name;
        UpdateTrigger trigger;
        /// The history version a roll back publishes; none for an update.
        std::optional<int> rollbackVersion;
    };

    bool IsQueued(const std::string& name) const;
    void Enqueue(const std::string& name, UpdateTrigger trigger,
                 std::optional<int> rollbackVersion = std::nullopt);
    /// Starts the first queued run when none goes on.
    void StartNext();
    void OnStage(const std::string& name, const std::string& stage);
    void OnFinished(const std::string& name, const UpdateOutcome& outcome);
    void PlanRetry(Job& job, const UpdateOutcome& outcome);
    /// Puts the watch of `job` on its watched source while it is started, moves it when the
    /// source is another, and ends it when there is none.
    void FollowSource(const std::string& name, Job& job);
    void DropWatch(Job& job);
    JobState Describe(const std::string& name, const Job& job) const;

    std::map<std::string, Job> jobs_;
    std::deque<QueuedRun> queue_;
    std::optional<std::string> running_;
    QTimer timer_;
};
