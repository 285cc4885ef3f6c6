#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <string>

#include "platform/window_message.h"
#include "resources/dialog_template.h"
#include "ui/dialog_units.h"

class QButtonGroup;
class QMenuBar;
class QTimer;
class CDialog;

/// One run of a dialog's value exchange, in one direction.
class CDataExchange {
public:
    CDataExchange(CDialog& dialog, bool saveAndValidate)
        : dialog(dialog), saveAndValidate(saveAndValidate) {}

    CDialog& dialog;
    /// true: from the controls into the dialog's data; false: back to the controls.
    const bool saveAndValidate;
};

/// A modal dialog built from a dialog template: it owns its controls in a map from id to widget
/// and offers the framework's operations on them by id. Every handler runs behind one boundary
/// that catches file errors and shows them in an error box, so no exception reaches Qt's event
/// loop. Texts are exchanged as the controls' UTF-8 bytes. Every dialog takes window messages
/// under its caption.
class CDialog : public QDialog, public CMessageWindow {
    Q_OBJECT

public:
    /// Creates the dialog and all controls of dialog resource `templateId`, laid out from dialog
    /// units with the dialog font's metrics.
    explicit CDialog(int templateId, QWidget* parent = nullptr);
    ~CDialog() override;

    /// Runs OnInitDialog (once), then the dialog modally; returns the dialog's result.
    int DoModal();
    /// Runs OnInitDialog unless it ran already: the creation step of DoModal.
    void InitDialog();

    /// The control `id`, or null when the dialog has none.
    QWidget* GetDlgItem(int id) const;
    template <class Widget>
    Widget* GetDlgItemAs(int id) const {
        return qobject_cast<Widget*>(GetDlgItem(id));
    }

    /// The text of control `id`: an edit's content, a combo box's edit field, a caption.
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    /// The dialog's caption.
    std::string GetWindowText() const;

    void EnableDlgItem(int id, bool enable);
    bool IsDlgItemEnabled(int id) const;

    /// Checks (1) or unchecks (0) a check box or radio button.
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;
    /// Checks `checkId` and unchecks every other radio button with an id in [firstId, lastId].
    void CheckRadioButton(int firstId, int lastId, int checkId);
    /// The id of the checked radio button in [firstId, lastId], 0 when none is checked.
    int GetCheckedRadioButton(int firstId, int lastId) const;
    /// The caption of the checked radio button in [firstId, lastId], empty when none is checked.
    std::string GetCheckedRadioText(int firstId, int lastId) const;

    /// Selects item `index` of combo box `id` (-1 clears the selection and the edit field).
    void SetComboCurSel(int id, int index);
    int GetComboCurSel(int id) const;

    /// Runs the value exchange: from the controls into the dialog (true) or back (false).
    bool UpdateData(bool saveAndValidate = true);

    /// Starts timer `id` with period `milliseconds`, replacing a running timer of that id.
    void SetTimer(int id, int milliseconds);
    /// Stops timer `id`; nothing happens when it does not run.
    void KillTimer(int id);
    bool IsTimerRunning(int id) const;
    /// Delivers a tick of timer `id` to OnTimer behind the handler boundary, as the timer does.
    void SendTimerMessage(int id);

    /// Delivers `message` to OnMessage behind the handler boundary, on the calling thread.
    LRESULT SendMessage(unsigned message, WPARAM wParam, LPARAM lParam);

    // CMessageWindow: the caption, the visibility and SendMessage.
    std::string MessageWindowTitle() const override { return GetWindowText(); }
    bool IsMessageWindowVisible() const override { return isVisible(); }
    LRESULT ReceiveMessage(unsigned message, WPARAM wParam, LPARAM lParam) override {
        return SendMessage(message, wParam, lParam);
    }

    /// Puts `menuBar` (which the dialog then owns) in a row above the client area; the dialog
    /// grows by the menu's height, the controls keep their places in the client area.
    void SetMenuBar(QMenuBar* menuBar);
    /// Puts `row` (which the dialog then owns) below the client area, as tall as its size hint;
    /// the dialog grows by that height, the controls keep their places.
    void SetStatusRow(QWidget* row);
    /// The widget that holds the controls, sized from the template in dialog units.
    QWidget* ClientArea() const { return clientArea_; }

    const DialogBaseUnits& BaseUnits() const { return baseUnits_; }
    const DialogTemplate& Template() const { return *template_; }

protected:
    /// Called once before the dialog is first shown; the base writes the data to the controls.
    virtual bool OnInitDialog();
    /// Binds the dialog's data to its controls in the direction `dx` says.
    virtual void DoDataExchange(CDataExchange& dx);
    /// A tick of timer `id`.
    virtual void OnTimer(int id);
    /// A message sent with SendMessage or SendMessageToWindow; returns its result.
    virtual LRESULT OnMessage(unsigned message, WPARAM wParam, LPARAM lParam);

    /// Runs `handler` when button `id` is clicked, behind the handler boundary.
    void OnClicked(int id, std::function<void()> handler);

    /// Runs `handler`, catching the errors it raises and showing them in an error box.
    void RunHandler(const std::function<void()>& handler);

private:
    /// Creates every control of the template and places it in the client area.
    void CreateControls();
    /// Creates the widget of one control; consecutive radio buttons share `radioGroup` until a
    /// control that is not a radio button, or one that starts a group, begins a new one.
    QWidget* CreateControl(const DialogControlTemplate& control, QButtonGroup*& radioGroup);
    /// Makes the buttons IDOK and IDCANCEL, where the template has them, accept and reject.
    void ConnectStandardButtons();
    /// Stacks the menu row, the client area and the status row, and fixes the dialog's size to
    /// hold them.
    void LayOutRows();

    const DialogTemplate* template_;
    DialogBaseUnits baseUnits_;
    QWidget* clientArea_ = nullptr;
    QMenuBar* menuRow_ = nullptr;
    QWidget* statusRow_ = nullptr;
    std::map<int, QWidget*> controls_;
    std::map<int, QTimer*> timers_;
    bool initialized_ = false;
};

/// Exchanges the check state of check box `id` with `value` (0 or 1).
void DDX_Check(CDataExchange& dx, int id, int& value);

/// Binds `control` to control `id` of the dialog, checking its kind.
template <class Widget>
void DDX_Control(CDataExchange& dx, int id, Widget*& control) {
    if (control == nullptr) {
        control = dx.dialog.GetDlgItemAs<Widget>(id);
    }
}
