/*
 * Builds a Qt dialog from a dialog template resource and gives subclasses access to its controls
 * by id. The constructor finds the template and derives base units from the template's font. It
 * sizes a client area in dialog units, creates each control inside it, records the controls by id
 * in `controls_`, wires IDOK and IDCANCEL, and registers the dialog as a message window until the
 * destructor unregisters it. DoModal runs OnInitDialog once through InitDialog; by default that
 * pushes the data to the controls through DoDataExchange. Timer ticks, sent messages and click
 * handlers all pass through RunHandler, which shows the file and standard exceptions it catches in
 * an error box.
 */
#include "ui/dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/byte_text.h"
#include "platform/file_exception.h"
#include "resources/app_icon.h"
#include "resources/resource_ids.h"
#include "ui/dialog_font.h"
#include "ui/message_box.h"

namespace {

// Throws instead of returning null, so the constructor's `template_` initializer ends construction
// for an unknown id and no dialog ever holds a null template.
const DialogTemplate& RequireTemplate(int templateId) {
    const DialogTemplate* found = FindDialogTemplate(templateId);
    if (found == nullptr) {
        throw std::invalid_argument("no dialog resource " + std::to_string(templateId));
    }
    return *found;
}

// The constructor calls this twice, once to measure base units and once for the dialog's own font,
// so the layout is measured with the same family and size the controls render in.
QFont DialogFont(const DialogTemplate& dialog) {
    return MakeDialogFont(QString::fromUtf8(dialog.fontFamily.c_str()), dialog.fontPointSize);
}

/// A template's caption or control text in the language the windows show.
QString Translated(const std::string& text) {
    // An empty text yields a null QString without a translation lookup; translations must use the
    // context "DialogTemplate".
    return text.empty() ? QString() : QCoreApplication::translate("DialogTemplate", text.c_str());
}

/// The text a label shows for `text`: "&&" shows one ampersand; a single "&" marks a mnemonic,
/// which a label hides.
QString WithoutMnemonics(const QString& text) {
    QString shown = text;
    // The doubled ampersand is parked as \x01 first so that removing the single '&' leaves it
    // alone: "Save && &Exit" becomes "Save \x01 &Exit", then "Save \x01 Exit", then "Save & Exit".
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return shown;
}

}  // namespace

// `baseUnits_` is initialized from `*template_`, which works because `template_` is declared
// before `baseUnits_` in the class.
CDialog::CDialog(int templateId, QWidget* parent)
    : QDialog(parent), template_(&RequireTemplate(templateId)), baseUnits_(DialogFont(*template_)) {
    setFont(DialogFont(*template_));
    setWindowTitle(Translated(template_->caption));
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("clientArea"));
    // With an average character width of 7 and a height of 16, a template of 200 by 100 dialog
    // units gives a client area of 350 by 200 pixels.
    clientArea_->setGeometry(0, 0, baseUnits_.ToPixelsX(template_->width),
                             baseUnits_.ToPixelsY(template_->height));
    // The size holds until SetMenuBar or SetStatusRow calls LayOutRows, which recomputes it.
    setFixedSize(clientArea_->size());
    // Controls must exist and be in `controls_` before ConnectStandardButtons looks up IDOK and
    // IDCANCEL by id.
    CreateControls();
    ConnectStandardButtons();
    RegisterMessageWindow(this);
}

void CDialog::SetMenuBar(QMenuBar* menuBar) {
    // Reparenting makes Qt delete the widget with the dialog and hides it, so it is shown only
    // after the layout has placed it.
    menuBar->setParent(this);
    menuRow_ = menuBar;
    LayOutRows();
    menuBar->show();
}

void CDialog::SetStatusRow(QWidget* row) {
    row->setParent(this);
    statusRow_ = row;
    LayOutRows();
    row->show();
}

void CDialog::LayOutRows() {
    // The rows stack around the client area, which keeps its size in dialog units.
    const int width = clientArea_->width();
    int top = 0;
    if (menuRow_ != nullptr) {
        // Both rows span the client area's width and take their size hint's height. A 24-pixel
        // menu, a 200-pixel client area and a 20-pixel status row put the client area at y=24 and
        // the status row at y=224, and make the dialog 244 pixels tall.
        menuRow_->setGeometry(0, 0, width, menuRow_->sizeHint().height());
        top = menuRow_->height();
    }
    clientArea_->move(0, top);
    top += clientArea_->height();
    if (statusRow_ != nullptr) {
        statusRow_->setGeometry(0, top, width, statusRow_->sizeHint().height());
        top += statusRow_->height();
    }
    setFixedSize(width, top);
}

CDialog::~CDialog() {
    UnregisterMessageWindow(this);
}

void CDialog::CreateControls() {
    // Kept across iterations so that consecutive radio buttons join one QButtonGroup;
    // CreateControl resets it when a group ends.
    QButtonGroup* radioGroup = nullptr;
    for (const DialogControlTemplate& control : template_->controls) {
        QWidget* widget = CreateControl(control, radioGroup);
        const QRect area = baseUnits_.ToPixels(control.x, control.y, control.width, control.height);
        if (control.kind == DialogControlKind::ComboBox) {
            // The template's height includes the drop-down list; the box itself is one line.
            widget->setGeometry(area.x(), area.y(), area.width(),
                                std::min(area.height(), widget->sizeHint().height()));
        } else {
            widget->setGeometry(area);
        }
        if (control.style & StyleDisabled) {
            widget->setEnabled(false);
        }
        // A control without StyleTabStop can take focus only by a click, so Tab skips it.
        widget->setFocusPolicy((control.style & StyleTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
        if (control.kind == DialogControlKind::GroupBox) {
            // New widgets stack above older siblings, so this lowering matters for controls
            // created before the group box, which would otherwise lie under its frame.
            widget->lower();  // a frame behind the controls it surrounds
        }
        if (control.kind == DialogControlKind::Icon) {
            // The icon shows at the desktop's standard size, or larger when a large dialog font
            // makes its area larger.
            const int size = std::max(32, area.width());
            // The pixmap is square and the widget is resized to match, ignoring the template's
            // height: an area 24 pixels wide gives 32 by 32, one 40 wide gives 40 by 40.
            static_cast<QLabel*>(widget)->setPixmap(LoadAppIcon().pixmap(size, size));
            widget->resize(size, size);
        }
        // A control with a negative id still gets a widget but no map entry, so no id-based
        // operation reaches it. A repeated id keeps the later widget in the map.
        if (control.id >= 0) {
            widget->setObjectName(QString::number(control.id));
            controls_[control.id] = widget;
        }
    }
}

void CDialog::ConnectStandardButtons() {
    if (auto* ok = GetDlgItemAs<QAbstractButton>(IDOK)) {
        connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    }
    if (auto* cancel = GetDlgItemAs<QAbstractButton>(IDCANCEL)) {
        connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    }
}

QWidget* CDialog::CreateControl(const DialogControlTemplate& control, QButtonGroup*& radioGroup) {
    const QString text = Translated(control.text);
    // A control that is not a radio button, or a radio button with StyleGroup, closes the current
    // group. The radio case below then starts a new one, so radio, radio, label, radio yields two
    // groups.
    if (control.kind != DialogControlKind::RadioButton || (control.style & StyleGroup)) {
        radioGroup = nullptr;
    }
    switch (control.kind) {
        case DialogControlKind::GroupBox: {
            auto* group = new QGroupBox(text, clientArea_);
            // The frame's top line runs through the middle of the title, as dialog templates
            // draw group boxes, so the frame encloses the area the template gives it.
            group->setStyleSheet(QStringLiteral(
                "QGroupBox { border: 1px solid palette(mid); border-radius: 2px;"
                " margin-top: 0.5em; }"
                "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                " left: 6px; padding: 0px 2px; }"));
            return group;
        }
        case DialogControlKind::Label: {
            auto* label = new QLabel(clientArea_);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setTextFormat(Qt::PlainText);
            label->setText((control.style & StyleNoPrefix) ? text : WithoutMnemonics(text));
            return label;
        }
        case DialogControlKind::Icon: {
            auto* icon = new QLabel(clientArea_);
            icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return icon;
        }
        case DialogControlKind::Edit: {
            auto* edit = new QLineEdit(clientArea_);
            if (control.style & StylePassword) {
                edit->setEchoMode(QLineEdit::Password);
            }
            return edit;
        }
        case DialogControlKind::PushButton:
        case DialogControlKind::DefaultPushButton: {
            auto* button = new QPushButton(text, clientArea_);
            // Without this, any focused QPushButton in a QDialog would become the Enter default;
            // only the DefaultPushButton kind is the default.
            button->setAutoDefault(false);
            button->setDefault(control.kind == DialogControlKind::DefaultPushButton);
            return button;
        }
        case DialogControlKind::CheckBox:
            return new QCheckBox(text, clientArea_);
        case DialogControlKind::RadioButton: {
            auto* radio = new QRadioButton(text, clientArea_);
            if (radioGroup == nullptr) {
                // Parented to the dialog, so the group is deleted with it.
                radioGroup = new QButtonGroup(this);
                radioGroup->setExclusive(true);
            }
            radioGroup->addButton(radio);
            return radio;
        }
        case DialogControlKind::ComboBox: {
            auto* combo = new QComboBox(clientArea_);
            combo->setEditable(true);
            // Typed text is never added as a new item.
            combo->setInsertPolicy(QComboBox::NoInsert);
            for (const std::string& item : control.items) {
                combo->addItem(FromBytes(item));
            }
            // Adding the first item selects it, so the selection and the edit text are cleared to
            // start the box empty.
            combo->setCurrentIndex(-1);
            combo->setEditText(QString());
            return combo;
        }
    }
    // Reached only when `kind` holds a value no case above names.
    throw std::logic_error("unknown control kind");
}

int CDialog::DoModal() {
    InitDialog();
    return exec();
}

void CDialog::InitDialog() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    // The result of OnInitDialog is dropped. If it throws, the error box shows and DoModal still
    // runs the dialog.
    RunHandler([this] { OnInitDialog(); });
}

bool CDialog::OnInitDialog() {
    // Writes the dialog's data into the controls.
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange&) {}

void CDialog::OnTimer(int) {}

LRESULT CDialog::OnMessage(unsigned, WPARAM, LPARAM) {
    return 0;
}

QWidget* CDialog::GetDlgItem(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

std::string CDialog::GetDlgItemText(int id) const {
    QWidget* widget = GetDlgItem(id);
    // The casts are tried in this order. An id with no control, or a widget of another type,
    // yields an empty string.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return ToBytes(edit->text());
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return ToBytes(combo->currentText());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return ToBytes(button->text());
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return ToBytes(label->text());
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        return ToBytes(group->title());
    }
    return {};
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
    QWidget* widget = GetDlgItem(id);
    const QString value = FromBytes(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Sets only the edit field; the selected index stays as it was.
        combo->setEditText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(value);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(value);
    }
}

std::string CDialog::GetWindowText() const {
    return ToBytes(windowTitle());
}

void CDialog::EnableDlgItem(int id, bool enable) {
    if (QWidget* widget = GetDlgItem(id)) {
        widget->setEnabled(enable);
    }
}

bool CDialog::IsDlgItemEnabled(int id) const {
    QWidget* widget = GetDlgItem(id);
    return widget != nullptr && widget->isEnabled();
}

void CDialog::CheckDlgButton(int id, int check) {
    auto* button = GetDlgItemAs<QAbstractButton>(id);
    if (button == nullptr) {
        return;
    }
    QButtonGroup* group = button->group();
    if (check == 0 && group != nullptr && group->exclusive()) {
        // An exclusive group refuses to uncheck its checked button; lift that for this one step.
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
        return;
    }
    // Any nonzero value counts as checked.
    button->setChecked(check != 0);
}

int CDialog::IsDlgButtonChecked(int id) const {
    auto* button = GetDlgItemAs<QAbstractButton>(id);
    return button != nullptr && button->isChecked() ? 1 : 0;
}

void CDialog::CheckRadioButton(int firstId, int lastId, int checkId) {
    // The range is inclusive. Ids without a button are skipped inside CheckDlgButton, and
    // `checkId` is checked even when it lies outside the range.
    for (int id = firstId; id <= lastId; ++id) {
        if (id != checkId) {
            CheckDlgButton(id, 0);
        }
    }
    CheckDlgButton(checkId, 1);
}

int CDialog::GetCheckedRadioButton(int firstId, int lastId) const {
    // The lowest checked id in the range is returned; 0 stands for none.
    for (int id = firstId; id <= lastId; ++id) {
        if (IsDlgButtonChecked(id)) {
            return id;
        }
    }
    return 0;
}

std::string CDialog::GetCheckedRadioText(int firstId, int lastId) const {
    const int checked = GetCheckedRadioButton(firstId, lastId);
    // The button's text comes back as stored, including any '&' mnemonic markers.
    return checked != 0 ? GetDlgItemText(checked) : std::string();
}

void CDialog::SetComboCurSel(int id, int index) {
    if (auto* combo = GetDlgItemAs<QComboBox>(id)) {
        combo->setCurrentIndex(index);
        // An editable combo box keeps its edit text when the index goes to -1, so the text is
        // cleared too.
        if (index < 0) {
            combo->setEditText(QString());
        }
    }
}

int CDialog::GetComboCurSel(int id) const {
    auto* combo = GetDlgItemAs<QComboBox>(id);
    return combo == nullptr ? -1 : combo->currentIndex();
}

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    // Always true; DoDataExchange has no way to report a failed exchange here.
    return true;
}

void CDialog::SetTimer(int id, int milliseconds) {
    // The map reference creates an empty entry on first use. Each id gets one timer, owned by the
    // dialog and reused; start() restarts a running timer with the new period.
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] { SendTimerMessage(id); });
    }
    timer->start(milliseconds);
}

void CDialog::KillTimer(int id) {
    const auto found = timers_.find(id);
    if (found != timers_.end()) {
        // The timer is stopped but kept, so a later SetTimer for the same id reuses it.
        found->second->stop();
    }
}

bool CDialog::IsTimerRunning(int id) const {
    const auto found = timers_.find(id);
    return found != timers_.end() && found->second->isActive();
}

void CDialog::SendTimerMessage(int id) {
    RunHandler([this, id] { OnTimer(id); });
}

LRESULT CDialog::SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
    // Stays 0 when OnMessage throws and RunHandler shows the error.
    LRESULT result = 0;
    RunHandler([&] { result = OnMessage(message, wParam, lParam); });
    return result;
}

void CDialog::OnClicked(int id, std::function<void()> handler) {
    auto* button = GetDlgItemAs<QAbstractButton>(id);
    if (button == nullptr) {
        // Unlike the other id-based operations, a missing button throws here; inside a handler,
        // RunHandler shows that error.
        throw std::invalid_argument("no button " + std::to_string(id));
    }
    connect(button, &QAbstractButton::clicked, this,
            [this, handler = std::move(handler)] { RunHandler(handler); });
}

void CDialog::RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const CFileException& error) {
        AfxMessageBox(error.Describe(), MessageBoxIcon::Error);
    } catch (const std::exception& error) {
        AfxMessageBox(error.what(), MessageBoxIcon::Error);
    }
}

void DDX_Check(CDataExchange& dx, int id, int& value) {
    // On saving, the value becomes exactly 0 or 1; on loading, any nonzero value checks the box.
    if (dx.saveAndValidate) {
        value = dx.dialog.IsDlgButtonChecked(id);
    } else {
        dx.dialog.CheckDlgButton(id, value);
    }
}
