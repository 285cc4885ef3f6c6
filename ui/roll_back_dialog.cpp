/*
 * Builds the roll back list for either a page's kept versions or a site's versions, and shows
 * beneath it what publishing the selected one would change. Each constructor turns its versions
 * into entries holding the number, the list text and a deferred difference closure, picks a first
 * row, and hands them to Build. Build lays out the window and wires the list so that each change
 * of row recomputes the difference and enables or disables Roll Back. Page differences come from
 * diffing the kept page files of the live and chosen versions; site differences come from
 * comparing page digests by path. ChosenVersion reads the current row.
 */
#include "ui/roll_back_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "platform/byte_text.h"
#include "platform/printable_text.h"
#include "workflow/rewrite_preview.h"
#include "workflow/update_outcome.h"

namespace {

/// The bytes of a kept page; empty when it cannot be read.
std::string KeptPage(const std::string& path) {
    // A missing or unreadable file leaves the stream failed, so the iterator range is empty and
    // the page reads as empty bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// What publishing `chosen` would change on the live page, as "- " and "+ " lines.
std::string DescribeDifference(const HistoryVersion& live, const HistoryVersion& chosen) {
    // An equal number means the same version, so no file is read at all.
    if (live.number == chosen.number) {
        return "This is the live page: publishing it again changes nothing.";
    }
    bool more = false;
    // DiffLines fills `more` as well as returning the changes; a true `more` adds the closing line
    // below.
    const std::vector<PreviewChange> changes =
        DiffLines(KeptPage(live.pagePath), KeptPage(chosen.pagePath), 100, more);
    if (changes.empty()) {
        return "The same page as the live one.";
    }
    std::ostringstream text;
    text << "What publishing version " << chosen.number << " changes on the live page (version "
         << live.number << "):\n";
    // Writes at most `count` lines of `block`, each with the mark and made printable, stopping
    // early if the block runs out of lines.
    const auto lines = [&](const std::string& block, std::size_t count, const char* mark) {
        std::istringstream in(block);
        std::string line;
        for (std::size_t index = 0; index < count && std::getline(in, line); ++index) {
            text << mark << PrintableText(line) << "\n";
        }
    };
    for (const PreviewChange& change : changes) {
        text << "@ line " << change.lineBefore << "\n";
        lines(change.before, change.lineCountBefore, "- ");
        lines(change.after, change.lineCountAfter, "+ ");
    }
    if (more) {
        text << "… and more changes\n";
    }
    return text.str();
}

/// The pages of a site version by their paths.
std::map<std::string, std::string> DigestsByPath(const SiteVersion& version) {
    // A path listed twice keeps the digest of its last entry.
    std::map<std::string, std::string> digests;
    for (const SitePageVersion& page : version.pages) {
        digests[page.path] = page.page.sha256;
    }
    return digests;
}

/// How many paths the difference of two site versions names at most, per kind.
constexpr std::size_t kSitePathsShown = 200;

/// What publishing the site version `chosen` changes on `newest`: the pages it publishes with
/// other bytes, those it publishes again although the newest version does not hold them, and
/// those it leaves as they are (a roll back removes nothing).
std::string DescribeSiteDifference(const SiteVersion& newest, const SiteVersion& chosen,
                                   bool newestIsLive) {
    const char* liveWord = newestIsLive ? "live" : "newest";
    if (newest.number == chosen.number) {
        return std::string("This is the ") + liveWord +
               " version: publishing it again changes nothing.";
    }
    // Each page of the chosen version is sorted by its path's digest in the newest version: absent
    // means added, another digest means changed, and the same digest is only counted. Example:
    // newest {a:1, b:2} against chosen {a:1, b:3, c:4} gives changed b, added c and one page that
    // is the same.
    const std::map<std::string, std::string> now = DigestsByPath(newest);
    std::vector<std::string> changed;
    std::vector<std::string> added;
    std::vector<std::string> kept;
    std::size_t same = 0;
    for (const SitePageVersion& page : chosen.pages) {
        const auto found = now.find(page.path);
        if (found == now.end()) {
            added.push_back(page.path);
        } else if (found->second != page.page.sha256) {
            changed.push_back(page.path);
        } else {
            ++same;
        }
    }
    // Paths only the newest version holds are listed as kept, since publishing the chosen version
    // does not remove them.
    const std::map<std::string, std::string> then = DigestsByPath(chosen);
    for (const auto& [path, digest] : now) {
        if (then.count(path) == 0) {
            kept.push_back(path);
        }
    }
    // With nothing changed or added, the only difference left is kept pages: chosen {a:1} against
    // newest {a:1, b:2} names one page that stays.
    if (changed.empty() && added.empty()) {
        return std::string("The same pages as the ") + liveWord + " version" +
               (kept.empty()
                    ? "."
                    : "; " + GroupDigits(kept.size()) + (kept.size() == 1 ? " page" : " pages") +
                          " of it stay as they are.");
    }
    std::ostringstream text;
    text << "What publishing version " << chosen.number << " changes on the " << liveWord
         << " site (version " << newest.number << "):\n";
    const auto paths = [&](const std::vector<std::string>& list, const char* heading) {
        if (list.empty()) {
            return;
        }
        text << heading << " (" << GroupDigits(list.size()) << "):\n";
        // At most kSitePathsShown paths per heading: a list of 250 prints 200 paths and then "…
        // and 50 more".
        for (std::size_t index = 0; index < list.size() && index < kSitePathsShown; ++index) {
            text << "  " << PrintableText(list[index]) << "\n";
        }
        if (list.size() > kSitePathsShown) {
            text << "  … and " << GroupDigits(list.size() - kSitePathsShown) << " more\n";
        }
    };
    paths(changed, "Published as they were then");
    paths(added, "Published again, not in the newest version");
    paths(kept, "Left as they are (a roll back removes nothing)");
    if (same > 0) {
        text << GroupDigits(same) << (same == 1 ? " page is" : " pages are")
             << " the same in both.\n";
    }
    return text.str();
}

/// Whether two site versions hold the same pages with the same bytes.
bool SamePages(const SiteVersion& a, const SiteVersion& b) {
    // Map equality compares the path and digest pairs regardless of the order the pages are listed
    // in.
    return DigestsByPath(a) == DigestsByPath(b);
}

}  // namespace

CRollBackDialog::CRollBackDialog(std::vector<HistoryVersion> versions, QWidget* parent)
    : QDialog(parent) {
    // The versions go into a shared, constant vector so each entry's closure can reach both the
    // live (first) version and its own after `versions` is moved; a difference is only worked out
    // when its row becomes current.
    auto shared = std::make_shared<const std::vector<HistoryVersion>>(std::move(versions));
    std::vector<Entry> entries;
    for (std::size_t index = 0; index < shared->size(); ++index) {
        const HistoryVersion& version = (*shared)[index];
        // Row 0 is the live page, marked in its text.
        entries.push_back(
            {version.number, DescribeHistoryVersion(version) + (index == 0 ? "  (live)" : ""),
             [shared, index] { return DescribeDifference(shared->front(), (*shared)[index]); }});
    }
    // At first the newest page other than the live one: what a roll back usually wants.
    const HistoryVersion* before = VersionBeforeLive(*shared);
    // Pointer subtraction turns the version found into its row; with none found no row is chosen
    // and Roll Back starts disabled.
    Build(
        QStringLiteral("Publish a page published before once more, through the same safe upload:"),
        std::move(entries), before != nullptr ? static_cast<int>(before - shared->data()) : -1);
}

CRollBackDialog::CRollBackDialog(std::vector<SiteVersion> versions, bool liveIsNewest,
                                 QWidget* parent)
    : QDialog(parent) {
    // Shared for the same reason as in the page constructor; each closure also carries
    // `liveIsNewest` so its text says live or newest.
    auto shared = std::make_shared<const std::vector<SiteVersion>>(std::move(versions));
    std::vector<Entry> entries;
    int chosen = -1;
    for (std::size_t index = 0; index < shared->size(); ++index) {
        const SiteVersion& version = (*shared)[index];
        entries.push_back(
            {version.number,
             DescribeSiteVersion(version) + (index == 0 && liveIsNewest ? "  (live)" : ""),
             [shared, index, liveIsNewest] {
                 return DescribeSiteDifference(shared->front(), (*shared)[index], liveIsNewest);
             }});
        // At first the newest version whose pages differ from the newest one's.
        if (chosen < 0 && index > 0 && !SamePages(version, shared->front())) {
            chosen = static_cast<int>(index);
        }
    }
    Build(QStringLiteral("Publish every page of a version of the site published before once "
                         "more, through the same safe upload; pages not in it stay as they are:"),
          std::move(entries), chosen);
}

void CRollBackDialog::Build(const QString& explanationText, std::vector<Entry> entries,
                            int chosenRow) {
    entries_ = std::move(entries);
    setWindowTitle(QStringLiteral("Roll back"));
    setObjectName(QStringLiteral("rollBackDialog"));

    auto* explanation = new QLabel(explanationText, this);
    explanation->setWordWrap(true);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("versionList"));
    for (const Entry& entry : entries_) {
        list_->addItem(QString::fromUtf8(entry.line.c_str()));
    }
    if (chosenRow >= 0) {
        // This runs before currentRowChanged is connected, so the first difference is filled by
        // the direct call to updateButton at the end.
        list_->setCurrentRow(chosenRow);
    }

    // The difference from the live version, seen before anything is published.
    auto* difference = new QPlainTextEdit(this);
    difference->setObjectName(QStringLiteral("difference"));
    difference->setReadOnly(true);
    difference->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* buttons = new QDialogButtonBox(this);
    rollBack_ = buttons->addButton(QStringLiteral("&Roll Back"), QDialogButtonBox::AcceptRole);
    rollBack_->setObjectName(QStringLiteral("rollBackButton"));
    buttons->addButton(QDialogButtonBox::Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(list_);
    layout->addWidget(difference, 1);
    layout->addWidget(buttons);
    resize(560, 420);

    const auto updateButton = [this, difference] {
        const int row = list_->currentRow();
        // A row of -1, when nothing is selected, disables the button and empties the difference.
        const bool valid = row >= 0 && row < static_cast<int>(entries_.size());
        rollBack_->setEnabled(valid);
        difference->setPlainText(
            valid ? FromBytes(entries_[static_cast<std::size_t>(row)].difference()) : QString());
    };
    connect(list_, &QListWidget::currentRowChanged, this, updateButton);
    // A double click on a row accepts at once, just as Roll Back does.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateButton();
}

int CRollBackDialog::ChosenVersion() const {
    const int row = list_->currentRow();
    // The same range check as updateButton: 0 when no row is current.
    return row >= 0 && row < static_cast<int>(entries_.size())
               ? entries_[static_cast<std::size_t>(row)].number
               : 0;
}
