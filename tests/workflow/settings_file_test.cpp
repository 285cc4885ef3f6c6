/*
 * Drives the main dialog through the WorkflowTest fixture to check how Save Setting and Read
 * Setting handle Setting.ini. Save writes a fixed order of keys with CRLF endings and no password,
 * replaces keys where they already stand and keeps other sections. Read fills every stored field
 * back, leaves radio and check choices alone when their keys are missing, and reads long values
 * whole. Values over kMaxSettingValueLength, unreadable or unwritable files, and a PINNEDKEY line
 * each produce one message box. ReadJobSettings reads the same file the way a run does, so both
 * readers are checked against each other.
 */
#include "workflow/settings_file.h"

#include <QCheckBox>
#include <QRadioButton>
#include <filesystem>

#include "platform/file_exception.h"
#include "tests/workflow/workflow_fixture.h"

namespace {

class SettingsFileTest : public WorkflowTest {
protected:
    /// Fills every stored field with a distinct value.
    void FillAll() {
        // The replace box and the schedule mode are left at their defaults, which is why the saved
        // file below has REPLACE=0 and MODE=Daily.
        dialog->SetDlgItemText(IDC_SOURCE_FILE, "/web/index.htm");
        dialog->SetDlgItemText(IDC_TARGET_PATH, "/out dir");
        dialog->SetDlgItemText(IDC_HOUR, "7");
        dialog->SetDlgItemText(IDC_MINUTE, "15");
        dialog->SetDlgItemText(IDC_SECOND, "30");
        dialog->SetDlgItemText(IDC_REPLACE_PATTERN, "a(b)=c");
        dialog->SetDlgItemText(IDC_REPLACE_TO, "$1 x;y");
        dialog->GetDlgItemAs<QRadioButton>(IDC_REPLACE_ALL)->click();
        dialog->SetDlgItemText(IDC_FTP_USER, "web user");
        // Filled only to prove it is never written to the file.
        dialog->SetDlgItemText(IDC_FTP_PASSWORD, "never-stored-secret");
        dialog->SetDlgItemText(IDC_FTP_SERVER, "ftp.example.com:2121");
        dialog->SetDlgItemText(IDC_FTP_PATH, "public_html");
    }

    // The file the dialog saves to and reads from while the current directory is not moved.
    std::string SettingsFile() const { return work / "Setting.ini"; }
};

TEST_F(SettingsFileTest, SaveWritesTheKeysInOrderWithCrLfAndNoPassword) {
    FillAll();
    Click(IDC_SAVE_SETTING);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Save Setting Success!"});
    // REPLACE and MODE come last, after FTPDIR, and FTPPASSWORD has no key at all.
    EXPECT_EQ(ReadFile(SettingsFile()),
              "[Setting]\r\n"
              "Source=/web/index.htm\r\n"
              "Target=/out dir\r\n"
              "HOUR=7\r\n"
              "MINUTE=15\r\n"
              "SECOND=30\r\n"
              "SREPLACE=a(b)=c\r\n"
              "TREPLACE=$1 x;y\r\n"
              "REPLACETIME=ALL\r\n"
              "FTPUSER=web user\r\n"
              "FTPS=ftp.example.com:2121\r\n"
              "FTPDIR=public_html\r\n"
              "REPLACE=0\r\n"
              "MODE=Daily\r\n");
}

TEST_F(SettingsFileTest, ReadBringsBackEverySavedSetting) {
    FillAll();
    // Ticking the box and choosing Hours makes both choices differ from their defaults, so the
    // read below has to restore them.
    dialog->GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();
    dialog->GetDlgItemAs<QRadioButton>(IDC_HOURS)->click();
    Click(IDC_SAVE_SETTING);
    // A new dialog proves the values come from the file, not from the first dialog's state.
    CMainDialog fresh;
    fresh.InitDialog();
    // The file stores no password, so a password typed before reading stays as typed.
    fresh.SetDlgItemText(IDC_FTP_PASSWORD, "typed");
    fresh.GetDlgItemAs<QPushButton>(IDC_READ_SETTING)->click();
    const std::pair<int, const char*> expected[] = {
        {IDC_SOURCE_FILE, "/web/index.htm"},
        {IDC_TARGET_PATH, "/out dir"},
        {IDC_HOUR, "7"},
        {IDC_MINUTE, "15"},
        {IDC_SECOND, "30"},
        {IDC_REPLACE_PATTERN, "a(b)=c"},
        {IDC_REPLACE_TO, "$1 x;y"},
        {IDC_FTP_USER, "web user"},
        {IDC_FTP_SERVER, "ftp.example.com:2121"},
        {IDC_FTP_PATH, "public_html"},
        {IDC_FTP_PASSWORD, "typed"},
    };
    for (const auto& [id, value] : expected) {
        EXPECT_EQ(fresh.GetDlgItemText(id), value) << id;
    }
    EXPECT_EQ(fresh.GetCheckedRadioButton(IDC_REPLACE_ONCE, IDC_REPLACE_ALL), IDC_REPLACE_ALL);
    EXPECT_EQ(fresh.GetCheckedRadioButton(IDC_DAILY, IDC_HOURS), IDC_HOURS);
    EXPECT_EQ(fresh.IsDlgButtonChecked(IDC_REPLACE_CHECK), 1);
    // The pattern fields follow the box, as when the user ticks it.
    EXPECT_TRUE(fresh.IsDlgItemEnabled(IDC_REPLACE_PATTERN));
    EXPECT_TRUE(fresh.IsDlgItemEnabled(IDC_REPLACE_TO));
}

TEST_F(SettingsFileTest, AFileWithoutTheChoiceKeysLeavesTheChoicesAsTheyAre) {
    // REPLACETIME holds an unknown value and REPLACE and MODE are missing, so none of the three
    // choices should move.
    WriteFile(SettingsFile(), "[Setting]\r\nSource=/web/index.htm\r\nREPLACETIME=bogus\r\n");
    dialog->GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();
    dialog->GetDlgItemAs<QRadioButton>(IDC_REPLACE_ALL)->click();
    dialog->GetDlgItemAs<QRadioButton>(IDC_HOURS)->click();
    Click(IDC_READ_SETTING);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_SOURCE_FILE), "/web/index.htm");
    EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_REPLACE_CHECK), 1);
    EXPECT_EQ(dialog->GetCheckedRadioButton(IDC_REPLACE_ONCE, IDC_REPLACE_ALL), IDC_REPLACE_ALL);
    EXPECT_EQ(dialog->GetCheckedRadioButton(IDC_DAILY, IDC_HOURS), IDC_HOURS);
}

TEST_F(SettingsFileTest, AnUntickedBoxComesBackUnticked) {
    // Saved with the box unticked, then ticked so the read has something to undo.
    Click(IDC_SAVE_SETTING);  // box unticked
    dialog->GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();
    Click(IDC_READ_SETTING);
    EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_REPLACE_CHECK), 0);
    // Unticking the box disables the pattern fields as well.
    EXPECT_FALSE(dialog->IsDlgItemEnabled(IDC_REPLACE_PATTERN));
}

TEST_F(SettingsFileTest, ReadJobSettingsGivesWhatTheWindowWouldRun) {
    FillAll();
    dialog->GetDlgItemAs<QCheckBox>(IDC_REPLACE_CHECK)->click();
    Click(IDC_SAVE_SETTING);
    const JobSettings stored = ReadJobSettings(SettingsFile());
    EXPECT_EQ(stored.sourcePath, "/web/index.htm");
    EXPECT_EQ(stored.targetDirectory, "/out dir");
    EXPECT_EQ(stored.replaceEnabled, 1);
    EXPECT_EQ(stored.pattern, "a(b)=c");
    EXPECT_EQ(stored.replacement, "$1 x;y");
    EXPECT_EQ(stored.replacementMode, "ALL");
    EXPECT_EQ(stored.ftpUser, "web user");
    EXPECT_EQ(stored.ftpPassword, "");
    EXPECT_EQ(stored.ftpServer, "ftp.example.com:2121");
    EXPECT_EQ(stored.ftpDirectory, "public_html");
    // A missing file is reported by exception, not by an empty result.
    EXPECT_THROW(ReadJobSettings(work / "missing.ini"), CFileException);
}

TEST_F(SettingsFileTest, LongValuesAreReadWholeByTheWindowAndByARun) {
    // The window once cut every value at 79 characters: a staging folder read that way named
    // the live site's folder.
    const std::string source = "/" + std::string(299, 's');
    const std::string server = "ftp." + std::string(292, 'h') + ".com";
    const std::string folder = "/home/web/public_html/" + std::string(270, 'f') + "/staging";
    dialog->SetDlgItemText(IDC_SOURCE_FILE, source);
    dialog->SetDlgItemText(IDC_FTP_SERVER, server);
    dialog->SetDlgItemText(IDC_FTP_PATH, folder);
    Click(IDC_SAVE_SETTING);
    // The whole folder is written, ending at its CRLF.
    EXPECT_NE(ReadFile(SettingsFile()).find("FTPDIR=" + folder + "\r\n"), std::string::npos);
    for (const int id : {IDC_SOURCE_FILE, IDC_FTP_SERVER, IDC_FTP_PATH}) {
        // Emptied so that the values seen after the read can only come from the file.
        dialog->SetDlgItemText(id, "");
    }
    Click(IDC_READ_SETTING);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_SOURCE_FILE), source);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_SERVER), server);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_PATH), folder);

    const JobSettings stored = ReadJobSettings(SettingsFile());
    EXPECT_EQ(stored.sourcePath, source);
    EXPECT_EQ(stored.ftpServer, server);
    EXPECT_EQ(stored.ftpDirectory, folder);
}

TEST_F(SettingsFileTest, AValueLongerThanTheBoundIsASettingsErrorThatChangesNothing) {
    const std::string atBound(kMaxSettingValueLength, 'a');
    // SREPLACE is exactly at the bound and FTPDIR is one character over it.
    WriteFile(SettingsFile(), "[Setting]\r\nSource=/web/index.htm\r\nSREPLACE=" + atBound +
                                  "\r\nFTPDIR=" + atBound + "b\r\n");
    dialog->SetDlgItemText(IDC_SOURCE_FILE, "typed");
    dialog->SetDlgItemText(IDC_FTP_PATH, "typed folder");
    Click(IDC_READ_SETTING);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const std::string shown = boxes.boxes()[0].text;
    // The message names the file, the key that is too long and the number 32768.
    EXPECT_EQ(shown.rfind("Read Setting Failed!\n", 0), 0u) << shown;
    for (const std::string& part : {SettingsFile(), std::string("FTPDIR"), std::string("32768")}) {
        EXPECT_NE(shown.find(part), std::string::npos) << part << " in " << shown;
    }
    // The read stops on the error, leaving every typed field as it was.
    EXPECT_EQ(dialog->GetDlgItemText(IDC_SOURCE_FILE), "typed");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_PATH), "typed folder");

    // ReadJobSettings refuses the same file with a CFileException that names the key.
    try {
        ReadJobSettings(SettingsFile());
        ADD_FAILURE() << "a value over the bound was read";
    } catch (const CFileException& error) {
        EXPECT_NE(error.Describe().find("FTPDIR"), std::string::npos) << error.Describe();
    }
    // A value at the bound is a value.
    WriteFile(SettingsFile(), "[Setting]\r\nSREPLACE=" + atBound + "\r\n");
    // With only SREPLACE at the bound, the read succeeds and keeps every character.
    EXPECT_EQ(ReadJobSettings(SettingsFile()).pattern, atBound);
}

TEST_F(SettingsFileTest, APinnedKeyInTheFileIsNotFollowedAndReadSettingSaysSoOnce) {
    WriteFile(SettingsFile(),
              "[Setting]\r\nFTPS=ftpes://files.example\r\nPINNEDKEY=ftpes://files.example:21 "
              "sha256//ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CBgoM=\r\n");
    Click(IDC_READ_SETTING);
    // The second read must not show the note again.
    Click(IDC_READ_SETTING);
    // FTPS is taken as written; the PINNEDKEY line does not change it.
    EXPECT_EQ(dialog->GetDlgItemText(IDC_FTP_SERVER), "ftpes://files.example");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const std::string note = boxes.boxes()[0].text;
    EXPECT_NE(note.find("PINNEDKEY"), std::string::npos) << note;
    // The note names the key and points to the pinned-keys location used instead.
    EXPECT_NE(note.find("tidewell/pinned-keys"), std::string::npos) << note;
}

TEST_F(SettingsFileTest, AnUnreadableSettingsFileShowsAnErrorAndKeepsTheFields) {
    std::filesystem::remove(SettingsFile());
    // A directory in the file's place makes the read fail.
    std::filesystem::create_directory(SettingsFile());
    dialog->SetDlgItemText(IDC_SOURCE_FILE, "typed");
    Click(IDC_READ_SETTING);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Read Setting Failed!\n", 0), 0u)
        << boxes.boxes()[0].text;
    EXPECT_EQ(dialog->GetDlgItemText(IDC_SOURCE_FILE), "typed");
}

TEST_F(SettingsFileTest, SaveReplacesKeysWhereTheyStandAndKeepsOtherSections) {
    // The lines end with LF only, the section header is in lower case and the keys mix cases.
    WriteFile(SettingsFile(),
              "; kept comment\n"
              "[Other]\n"
              "Source=other section\n"
              "\n"
              "[setting]\n"
              "ftpdir=old dir\n"
              "Extra=kept\n"
              "source=old source\n"
              "\n"
              "[Last]\n"
              "Key=value\n");
    FillAll();
    Click(IDC_SAVE_SETTING);
    // The [setting] header matches without regard to case; present keys are rewritten in place
    // with their canonical spelling, Extra and the other sections are kept, missing keys follow
    // the section's last key before its blank line, and every line ends in CRLF.
    EXPECT_EQ(ReadFile(SettingsFile()),
              "; kept comment\r\n"
              "[Other]\r\n"
              "Source=other section\r\n"
              "\r\n"
              "[setting]\r\n"
              "FTPDIR=public_html\r\n"
              "Extra=kept\r\n"
              "Source=/web/index.htm\r\n"
              "Target=/out dir\r\n"
              "HOUR=7\r\n"
              "MINUTE=15\r\n"
              "SECOND=30\r\n"
              "SREPLACE=a(b)=c\r\n"
              "TREPLACE=$1 x;y\r\n"
              "REPLACETIME=ALL\r\n"
              "FTPUSER=web user\r\n"
              "FTPS=ftp.example.com:2121\r\n"
              "REPLACE=0\r\n"
              "MODE=Daily\r\n"
              "\r\n"
              "[Last]\r\n"
              "Key=value\r\n");
}

TEST_F(SettingsFileTest, SaveAndReadFollowTheCurrentDirectory) {
    TemporaryDirectory elsewhere;
    FillAll();
    {
        // The save goes to Setting.ini in the current directory, which this scope moves until the
        // block ends.
        CurrentDirectoryScope moved(elsewhere.path());
        Click(IDC_SAVE_SETTING);
    }
    EXPECT_NE(ReadFile(elsewhere / "Setting.ini").find("FTPDIR=public_html"), std::string::npos);
    // The file in the original directory still holds only its section header.
    EXPECT_EQ(ReadFile(SettingsFile()), "[Setting]\r\n");
    // Reading here finds only the section header: every read field is emptied.
    Click(IDC_READ_SETTING);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_SOURCE_FILE), "");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_HOUR), "");
}

TEST_F(SettingsFileTest, UnwritableSettingsFileShowsAnErrorAndKeepsTheFile) {
    std::filesystem::remove(SettingsFile());
    // A directory where the file should be makes the save fail.
    std::filesystem::create_directory(SettingsFile());
    FillAll();
    Click(IDC_SAVE_SETTING);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].icon, MessageBoxIcon::Error);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Save Setting Failed!\n", 0), 0u) << boxes.texts()[0];
    EXPECT_NE(boxes.boxes()[0].text.find(SettingsFile()), std::string::npos);
    // The failed save leaves the directory in place.
    EXPECT_TRUE(std::filesystem::is_directory(SettingsFile()));
}

}  // namespace
