#include "ui/preview_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <string_view>

#include "platform/byte_text.h"
#include "ui/byte_display.h"
#include "workflow/update_outcome.h"

namespace {

/// Bytes shown of the unchanged text on each side of a changed span, and of a changed span
/// itself; the rest is replaced by a marker that says how much was left out.
constexpr std::size_t kContextBytes = 160;
constexpr std::size_t kChangedBytes = 800;

/// The first position at or after `at` that does not lie inside a UTF-8 sequence.
std::size_t Utf8BoundaryAfter(std::string_view bytes, std::size_t at) {
    for (int step = 0; step < 3 && at < bytes.size(); ++step) {
        if ((static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80) {
            return at;
        }
        ++at;
    }
    return at;
}

QString CutMarker(std::size_t bytes) {
    // Non-breaking spaces keep the marker on one line.
    return QStringLiteral("<span class=\"cut\">[…&nbsp;%1&nbsp;bytes&nbsp;…]</span>")
        .arg(QString::fromStdString(GroupDigits(bytes)).replace(' ', QStringLiteral("&nbsp;")));
}

/// `text` cut to its last kContextBytes (before a change) or first (after one).
QString Context(std::string_view text, bool keepEnd) {
    if (text.size() <= kContextBytes) {
        return BytesToHtml(text);
    }
    if (keepEnd) {
        const std::size_t start = Utf8BoundaryAfter(text, text.size() - kContextBytes);
        return CutMarker(start) + BytesToHtml(text.substr(start));
    }
    const std::size_t end = Utf8BoundaryBefore(text, kContextBytes);
    return BytesToHtml(text.substr(0, end)) + CutMarker(text.size() - end);
}

/// The changed span, its middle left out when it is long.
QString Changed(std::string_view text) {
    if (text.size() <= kChangedBytes) {
        return BytesToHtml(text);
    }
    const std::size_t headEnd = Utf8BoundaryBefore(text, kChangedBytes / 2);
    const std::size_t tailStart = Utf8BoundaryAfter(text, text.size() - kChangedBytes / 2);
    return BytesToHtml(text.substr(0, headEnd)) + CutMarker(tailStart - headEnd) +
           BytesToHtml(text.substr(tailStart));
}

/// `html` of unchanged bytes without the carriage returns that only end a line of a page with
/// CR LF line ends: one before a line feed, or the last byte of the side (`atSideEnd`). The
/// changed span never goes through here, so a carriage return that a pattern adds or takes
/// away stays visible.
QString WithoutLineEndCarriageReturns(QString html, bool atSideEnd) {
    const QString carriageReturn = BytesToHtml("\r");
    html.replace(carriageReturn + QLatin1Char('\n'), QStringLiteral("\n"));
    if (atSideEnd && html.endsWith(carriageReturn)) {
        html.chop(carriageReturn.size());
    }
    return html;
}

/// One side of a change: a sign, the shared start, the changed span marked, the shared end.
QString Side(const std::string& text, std::size_t lineCount, std::size_t prefix, std::size_t suffix,
             bool isAfter) {
    // A non-breaking space keeps the sign with the text that follows.
    const QString sign = isAfter ? QStringLiteral("+&nbsp;") : QStringLiteral("−&nbsp;");
    const QString cls = isAfter ? QStringLiteral("after") : QStringLiteral("before");
    if (lineCount == 0) {
        return QStringLiteral("<pre class=\"%1\">%2<span class=\"none\">(no line)</span></pre>")
            .arg(cls, sign);
    }
    const std::string_view bytes(text);
    // Both sides share the bytes of the prefix and the suffix, so moving the cuts to character
    // starts moves them alike on both sides.
    prefix = Utf8BoundaryBefore(bytes, prefix);
    std::size_t changedEnd = Utf8BoundaryAfter(bytes, bytes.size() - suffix);
    const QString mark = isAfter ? QStringLiteral("new") : QStringLiteral("gone");
    QString shown =
        QStringLiteral("%1<span class=\"%2\">%3</span>%4")
            .arg(WithoutLineEndCarriageReturns(Context(bytes.substr(0, prefix), true), false), mark,
                 Changed(bytes.substr(prefix, changedEnd - prefix)),
                 WithoutLineEndCarriageReturns(Context(bytes.substr(changedEnd), false), true));
    // The lines of a change of several lines stand under the first one, past its sign.
    shown.replace(QLatin1Char('\n'), QStringLiteral("\n  "));
    return QStringLiteral("<pre class=\"%1\">%2%3</pre>").arg(cls, sign, shown);
}

QString Count(std::size_t count, const char* one, const char* many) {
    return QString::fromStdString(GroupDigits(count)) + " " + (count == 1 ? one : many);
}

}  // namespace

CPreviewDialog::CPreviewDialog(QWidget* parent)
    : QDialog(parent), summary_(new QLabel(this)), changes_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("previewWindow"));
    setWindowTitle(QStringLiteral("Preview of the rewrite"));
    summary_->setObjectName(QStringLiteral("previewSummary"));
    summary_->setWordWrap(true);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    changes_->setObjectName(QStringLiteral("previewChanges"));
    changes_->setOpenLinks(false);
    changes_->setLineWrapMode(QTextEdit::WidgetWidth);
    changes_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    changes_->document()->setDefaultStyleSheet(
        QStringLiteral("pre { margin: 0px; white-space: pre-wrap; }"
                       ".where { color: #555555; margin-top: 8px; }"
                       ".gone { background-color: #ffb3b3; }"
                       ".new { background-color: #a6e3a6; }"
                       ".byte { color: #a00000; background-color: #eeeeee; }"
                       ".cut { color: #777777; }"
                       ".none { color: #777777; }"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(changes_, 1);
    layout->addWidget(buttons);
    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 110, metrics.height() * 30);
}

int CPreviewDialog::BeginRun(const std::string& sourcePath) {
    running_ = true;
    summary_->setText(QStringLiteral("Rewriting ") + FromBytes(sourcePath) + QStringLiteral("…"));
    changes_->clear();
    return ++latestRun_;
}

void CPreviewDialog::ShowResult(int run, const RewritePreview& preview) {
    if (run != latestRun_) {
        return;
    }
    running_ = false;
    shown_ = preview;
    summary_->setText(DescribeResult(preview));
    changes_->setHtml(ChangesHtml(preview));
}

QString CPreviewDialog::DescribeResult(const RewritePreview& preview) {
    if (!preview.error.empty()) {
        return QStringLiteral("Error: ") + FromBytes(preview.error);
    }
    const QString size = Count(preview.bytesBefore, "byte", "bytes");
    if (!preview.replaceEnabled) {
        return QStringLiteral("The replacement is off: an update publishes the page as it is (") +
               size + QStringLiteral(").");
    }
    if (preview.replacements == 0) {
        return QStringLiteral("The pattern matches nothing: the page stays as it is (") + size +
               QStringLiteral(").");
    }
    QString text =
        Count(static_cast<std::size_t>(preview.replacements), "replacement", "replacements");
    text += QStringLiteral("; the page goes from ") + size + QStringLiteral(" to ") +
            Count(preview.bytesAfter, "byte", "bytes") + QStringLiteral(". ");
    if (preview.changes.empty()) {
        text += QStringLiteral("The replacements leave the text as it was.");
    } else if (preview.moreChanges) {
        text += QStringLiteral("The first ") +
                QString::fromStdString(GroupDigits(preview.changes.size())) +
                QStringLiteral(" changes are listed.");
    } else {
        text += Count(preview.changes.size(), "change", "changes") + QStringLiteral(":");
    }
    return text;
}

QString CPreviewDialog::RulesHtml(const RewritePreview& preview) {
    // One rule without findings says nothing the summary does not.
    bool anyFinding = false;
    for (const RulePreview& rule : preview.rules) {
        anyFinding = anyFinding || !rule.findings.empty();
    }
    if (preview.rules.size() < 2 && !anyFinding) {
        return {};
    }
    QString html;
    for (const RulePreview& rule : preview.rules) {
        QString count;
        if (!rule.applied) {
            count =
                rule.pattern.empty() ? QStringLiteral("empty pattern") : QStringLiteral("disabled");
        } else {
            count =
                Count(static_cast<std::size_t>(rule.replacements), "replacement", "replacements");
        }
        html += QStringLiteral("<p class=\"rule\">Rule %1 (<code>").arg(rule.number) +
                BytesToHtml(rule.pattern) + QStringLiteral("</code>): ") + count +
                QStringLiteral("</p>");
        for (const PatternFinding& finding : rule.findings) {
            html +=
                QStringLiteral("<p class=\"finding\">&nbsp;&nbsp;") +
                (finding.kind == FindingKind::Malformed ? QStringLiteral("Malformed at ")
                                                        : QStringLiteral("Read differently at ")) +
                BytesToHtml(DescribeFinding(finding)) + QStringLiteral("</p>");
        }
    }
    return html;
}

QString CPreviewDialog::ChangesHtml(const RewritePreview& preview) {
    QString html = RulesHtml(preview);
    for (const PreviewChange& change : preview.changes) {
        QString where = QStringLiteral("Line %1").arg(change.lineBefore);
        if (change.lineCountBefore > 1) {
            where += QStringLiteral("–%1").arg(change.lineBefore + change.lineCountBefore - 1);
        }
        if (change.lineAfter != change.lineBefore) {
            where += QStringLiteral(" (line %1 after)").arg(change.lineAfter);
        }
        html += QStringLiteral("<p class=\"where\">") + where + QStringLiteral("</p>");
        html += Side(change.before, change.lineCountBefore, change.samePrefix, change.sameSuffix,
                     false);
        html +=
            Side(change.after, change.lineCountAfter, change.samePrefix, change.sameSuffix, true);
    }
    return html;
}
