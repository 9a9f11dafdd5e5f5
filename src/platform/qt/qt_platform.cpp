/*
 * Shows modal prompts and file dialogs, and raises tray balloons, for callers that use only
 * standard C++ types. Text arrives as UTF-8 `std::string`, is turned into `QString` for the
 * widgets, and results are turned back. Each prompt or dialog blocks its caller in a nested event
 * loop, so timers and other events still run meanwhile. File dialogs share one path: the filters
 * become a Qt list, the dialog is set up, and one helper runs it and reads the choice. Tray
 * messages go to the icon, the status bar or both, depending on what exists at the time.
 */
#include "platform/qt/qt_platform.h"

#include <algorithm>

#include <QButtonGroup>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QIcon>
#include <QMessageBox>

namespace vekt {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

QMessageBox::Icon to_qt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::None: break;
    }
    // `None` ends up here, as would a value outside the enumeration.
    return QMessageBox::NoIcon;
}

// Keeps the order of `filters`, so an index into the result is also an index into the caller's
// vector.
QStringList name_filters(const std::vector<std::string>& filters) {
    QStringList list;
    for (const auto& f : filters) list << qs(f);
    return list;
}

// Runs a file dialog; the choice names the chosen file and the entry of `list` it was chosen under.
FileChoice run_file_dialog(QFileDialog& dlg, const QStringList& list) {
    FileChoice c;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return c;
    c.accepted = true;
    c.path = dlg.selectedFiles().front().toStdString();
    // The index is found by text: with {"Text (*.txt)", "All (*)"} and the second selected it is
    // 1. Of two equal entries the first is reported.
    c.filter_index = static_cast<int>(list.indexOf(dlg.selectedNameFilter()));
    // A text not in `list` gives -1, as when `list` is empty; callers get 0 then, so the index is
    // never negative.
    if (c.filter_index < 0) c.filter_index = 0;
    return c;
}

}  // namespace

void QtPrompts::message(const std::string& text, const std::string& caption, MessageIcon icon) {
    QMessageBox box(to_qt(icon), qs(caption), qs(text), QMessageBox::Ok, parent_);
    box.exec();
}

Answer QtPrompts::ask_yes_no(const std::string& text, const std::string& caption, MessageIcon icon) {
    QMessageBox box(to_qt(icon), qs(caption), qs(text), QMessageBox::Yes | QMessageBox::No, parent_);
    // Only the Yes button counts as consent; closing the box with Escape gives `No`.
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

// Returns the index of the chosen option, or -1 when the dialog is dismissed or confirmed with
// nothing checked, which can happen if `initial` matches no option.
int QtPrompts::choose_one(const std::string& text, const std::string& caption, const std::vector<std::string>& options,
                          const std::string& button, int initial) {
    QDialog dlg(parent_);
    dlg.setWindowTitle(qs(caption));
    auto* layout = new QVBoxLayout(&dlg);
    auto* label = new QLabel(qs(text), &dlg);
    layout->addWidget(label);
    auto* group = new QButtonGroup(&dlg);
    for (std::size_t k = 0; k < options.size(); ++k) {
        auto* radio = new QRadioButton(qs(options[k]), &dlg);
        radio->setAccessibleName(qs(options[k]));
        radio->setChecked(static_cast<int>(k) == initial);
        // The option's index is its id in the group, so `checkedId()` is the result directly:
        // picking the third option returns 2, even if two options have the same text.
        group->addButton(radio, static_cast<int>(k));
        layout->addWidget(radio);
    }
    auto* confirm = new QPushButton(qs(button), &dlg);
    confirm->setAccessibleName(qs(button));
    confirm->setDefault(true);
    layout->addWidget(confirm);
    QObject::connect(confirm, &QPushButton::clicked, &dlg, &QDialog::accept);
    if (dlg.exec() != QDialog::Accepted) return -1;
    return group->checkedId();
}

std::optional<Rgb> QtPrompts::choose_colour(const std::string& caption, const Rgb& initial) {
    // QColor turns invalid when a component is outside 0 to 255, so {300, -5, 128} starts the
    // dialog at (255, 0, 128).
    const QColor start(std::clamp(initial[0], 0, 255), std::clamp(initial[1], 0, 255), std::clamp(initial[2], 0, 255));
    const QColor c = QColorDialog::getColor(start, parent_, qs(caption));
    // Cancelling yields an invalid colour, which keeps it apart from confirming the initial colour
    // unchanged.
    if (!c.isValid()) return std::nullopt;
    return Rgb{c.red(), c.green(), c.blue()};
}

FileChoice QtFileChooser::open_file(const std::string& title, const std::vector<std::string>& filters,
                                    const std::string& initial_dir, int initial_filter) {
    const QStringList list = name_filters(filters);
    QFileDialog dlg(parent_, qs(title), qs(initial_dir));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(list);
    // Comes after `setNameFilters`, since it selects among the filters already set. An index out
    // of range leaves the dialog on its first filter.
    if (initial_filter >= 0 && initial_filter < list.size()) dlg.selectNameFilter(list[initial_filter]);
    return run_file_dialog(dlg, list);
}

FileChoices QtFileChooser::open_files(const std::string& title, const std::vector<std::string>& filters,
                                      const std::string& initial_dir, int initial_filter) {
    const QStringList list = name_filters(filters);
    QFileDialog dlg(parent_, qs(title), qs(initial_dir));
    dlg.setFileMode(QFileDialog::ExistingFiles);
    dlg.setNameFilters(list);
    if (initial_filter >= 0 && initial_filter < list.size()) dlg.selectNameFilter(list[initial_filter]);
    const FileChoice first = run_file_dialog(dlg, list);
    FileChoices c;
    if (!first.accepted) return c;
    c.accepted = true;
    c.filter_index = first.filter_index;
    // The helper reports just the first file, so the full selection is read from the dialog, which
    // still exists here.
    for (const QString& f : dlg.selectedFiles()) c.paths.push_back(f.toStdString());
    return c;
}

FileChoice QtFileChooser::save_file(const std::string& title, const std::vector<std::string>& filters,
                                    const std::string& initial_dir) {
    const QStringList list = name_filters(filters);
    QFileDialog dlg(parent_, qs(title), qs(initial_dir));
    // The file mode stays at Qt's default, which accepts a name that does not exist yet. No
    // default suffix is set, so the path may lack an extension; `filter_index` tells the caller
    // which type was selected.
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters(list);
    return run_file_dialog(dlg, list);
}

FileChoice QtFileChooser::choose_folder(const std::string& title, const std::string& initial_dir) {
    QString dir = QFileDialog::getExistingDirectory(parent_, qs(title), qs(initial_dir));
    FileChoice c;
    // Qt returns an empty string when the user cancels.
    if (dir.isEmpty()) return c;
    c.accepted = true;
    c.path = dir.toStdString();
    return c;
}


QtTray::QtTray() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // Created once, if a tray exists now; otherwise `icon_` stays null for the life of this
        // object. As a child of this object, the icon is deleted with it.
        icon_ = new QSystemTrayIcon(QIcon(":/vekt/vekt_icon.png"), this);
        icon_->setToolTip("VEKT");
        // The icon does not take ownership of the menu, hence the member.
        icon_->setContextMenu(&menu_);
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::DoubleClick) emit double_clicked();
        });
        icon_->show();
    }
}

// The second test notices a tray that has gone since construction. One that appears later is not
// picked up, as `icon_` is still null.
bool QtTray::available() const { return icon_ != nullptr && QSystemTrayIcon::isSystemTrayAvailable(); }

void QtTray::show_balloon(const std::string& title, const std::string& text, int milliseconds) {
    if (available()) {
        icon_->showMessage(qs(title), qs(text), QSystemTrayIcon::Information, milliseconds);
        // The status bar repeats the text, without the title, even when a balloon is shown.
        if (status_) status_->showMessage(qs(text), milliseconds);
    } else if (status_) {
        status_->showMessage(qs(text), milliseconds);
    }
}

void QtTray::show_file_balloon(const std::string& title, const std::string& text, int milliseconds,
                               const std::string& path) {
    if (path.empty()) {
        show_balloon(title, text, milliseconds);
        return;
    }
    // A relative path is resolved against the current directory: "out/a.txt" in "/work" becomes
    // "/work/out/a.txt".
    const QString full = QDir::toNativeSeparators(QFileInfo(qs(path)).absoluteFilePath());
    if (available()) icon_->showMessage(qs(title), qs(text) + "\n" + full, QSystemTrayIcon::Information, milliseconds);
    if (status_) status_->showMessage(qs(text) + ": " + full);
}

void QtTray::set_visible(bool visible) {
    // Hiding keeps the icon object, so `available()` can still be true while it is hidden.
    if (icon_ != nullptr) icon_->setVisible(visible);
}

}  // namespace vekt
