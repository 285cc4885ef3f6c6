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
    // The outcome may be cut; what happens next always shows whole.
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
    next_->setText(FromBytes(PrintableText(line.next)));
    next_->setFixedWidth(next_->fontMetrics().horizontalAdvance(next_->text()) + 2);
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
    const QString whole = FromBytes(PrintableText(line_.last));
    // The label's own width is only known once the layout ran; before that, the row's width
    // less the next-step label's is the room it gets.
    const QMargins margins = layout()->contentsMargins();
    const int room =
        width() - margins.left() - margins.right() - layout()->spacing() - next_->width();
    last_->setText(last_->fontMetrics().elidedText(whole, Qt::ElideRight, std::max(room, 0)));
}
