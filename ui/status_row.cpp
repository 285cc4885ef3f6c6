#include "ui/status_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "platform/byte_text.h"
#include "platform/printable_text.h"
#include "ui/plain_text.h"

CStatusRow::CStatusRow(QWidget* parent)
    : QWidget(parent), last_(new QLabel(this)), next_(new QLabel(this)) {
    setObjectName(QStringLiteral("statusRow"));
    last_->setObjectName(QStringLiteral("statusLast"));
    next_->setObjectName(QStringLiteral("statusNext"));
    for (QLabel* label : {last_, next_}) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    // Either may be cut with "…" when the row is too narrow for both (ElideLast).
    last_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    next_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    next_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* layout = new QHBoxLayout(this);
    const int margin = fontMetrics().averageCharWidth();
    layout->setContentsMargins(margin, 2, margin, 4);
    layout->setSpacing(2 * margin);
    layout->addWidget(last_, 1);
    layout->addWidget(next_, 0);
}

QSize CStatusRow::sizeHint() const {
    const QMargins margins = layout()->contentsMargins();
    return QSize(QWidget::sizeHint().width(),
                 fontMetrics().height() + margins.top() + margins.bottom() + 2);
}

void CStatusRow::SetLine(const StatusLine& line) {
    line_ = line;
    // A reason may quote a file name or a server reply: control characters show written out.
    QString tip = FromBytes(PrintableText(line.last));
    if (!line.next.empty()) {
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) +
               FromBytes(PrintableText(line.next));
    }
    setToolTip(PlainTextForDisplay(tip));
    ElideLast();
}

void CStatusRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ElideLast();
}

void CStatusRow::ElideLast() {
    const QString last = FromBytes(PrintableText(line_.last));
    const QString next = FromBytes(PrintableText(line_.next));
    const QFontMetrics& metrics = last_->fontMetrics();
    const int lastWhole = last.isEmpty() ? 0 : metrics.horizontalAdvance(last) + 2;
    const int nextWhole = metrics.horizontalAdvance(next) + 2;
    // The labels' own widths are only known once the layout ran: the row's width is the room.
    const QMargins margins = layout()->contentsMargins();
    const int room = std::max(width() - margins.left() - margins.right() - layout()->spacing(), 0);
    // Both whole when they fit. Otherwise the shown page's outcome keeps at least half the row
    // (all it needs, if less), and what happens next, the jobs' summary with it, takes the
    // rest; each cut text ends in "…", and the tooltip holds both whole.
    int nextWidth = nextWhole;
    if (width() > 0 && lastWhole + nextWhole > room) {
        nextWidth = std::min(nextWhole, room - std::min(lastWhole, room / 2));
    }
    next_->setFixedWidth(std::max(nextWidth, 0));
    next_->setText(metrics.elidedText(next, Qt::ElideRight, std::max(nextWidth - 2, 0)));
    last_->setText(metrics.elidedText(last, Qt::ElideRight, std::max(room - next_->width(), 0)));
}
