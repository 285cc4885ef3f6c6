// The desktop notifications of the runs nobody started by hand: a scheduled, retried or watched
// run fails while nobody may be looking at the window, of the window's own settings or of any
// job; the desktop says so, and says so again once such a run completes. Successes otherwise
// stay quiet.
#include "platform/printable_text.h"
#include "ui/main_dialog.h"
#include "ui/system_tray.h"

namespace {

bool NobodyStartedIt(UpdateTrigger trigger) {
    return trigger == UpdateTrigger::Schedule || trigger == UpdateTrigger::Retry ||
           trigger == UpdateTrigger::SourceChanged;
}

}  // namespace

void CMainDialog::NotifyScheduledOutcome(const std::string& name, const UpdateOutcome& outcome) {
    const std::string page = name == kWindowJob ? std::string() : " of the job \"" + name + "\"";
    if (!outcome.Completed()) {
        if (!NobodyStartedIt(outcome.trigger)) {
            return;  // the user who asked for it sees it in the window
        }
        failing_.insert(name);
        const std::string title =
            outcome.trigger == UpdateTrigger::SourceChanged
                ? "Tidewell: the update after a source change" + page + " failed"
                : "Tidewell: the scheduled update" + page + " failed";
        ShowDesktopNotification(TrayIcon(), title, PrintableText(DescribeLastUpdate(outcome)));
        return;
    }
    // Any completed run mends a page that failed: told once.
    if (failing_.erase(name) != 0) {
        ShowDesktopNotification(TrayIcon(), "Tidewell: the update" + page + " works again",
                                PrintableText(DescribeLastUpdate(outcome)));
    }
}
