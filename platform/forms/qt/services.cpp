/*
 * Gives forms what they need from the desktop: message and file dialogs, modal forms, the busy
 * cursor, the clipboard and error reports, and runs the program's main loop. A QtServices object
 * installs itself as the current services while it lives. run() makes the application first, then
 * the services and the desktop, and just then builds the main form; the program ends when that
 * form's window is hidden. Dialogs and modal forms run nested event loops, so other program code
 * can run before those calls return.
 */
#include "platform/forms/qt/window.h"

#include "platform/forms/qt/desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace forms::qt {

// ---- filters --------------------------------------------------------------------------------

QStringList nameFilters(std::string_view filter) {
    // The filter is pairs of description and patterns split by '|', with ';' between patterns.
    // "Text|*.txt;*.Md" gives the one entry "Text (*.txt *.TXT *.Md *.md *.MD)": each pattern as
    // written, in lower and in upper case, without repeats.
    QStringList out;
    const QStringList parts = QString::fromUtf8(filter.data(), qsizetype(filter.size())).split('|');
    if (filter.empty()) return out;
    for (int i = 0; i < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        // A last description with no patterns after it takes all names: "All" becomes "All (*)".
        const QString spec = i + 1 < parts.size() ? parts[i + 1] : QString("*");
        QStringList patterns;
        for (QString p : spec.split(';', Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p.isEmpty()) continue;
            if (p == "*.*") p = "*"; // every name, with or without a dot
            // Qt reads the patterns from the last parentheses, so they may not hold any.
            p.remove('(').remove(')');
            for (const QString& v : {p, p.toLower(), p.toUpper()})
                if (!patterns.contains(v)) patterns << v;
        }
        if (patterns.isEmpty()) patterns << "*";
        // "Text files (*.txt)" shows its own patterns: ours replace them.
        const int open = desc.lastIndexOf('(');
        // A '(' at the very start is left, since cutting there would leave no description.
        if (open > 0 && desc.endsWith(')')) desc = desc.left(open).trimmed();
        if (desc.isEmpty()) desc = patterns.join(' ');
        out << desc + " (" + patterns.join(' ') + ")";
    }
    return out;
}

// ---- QtServices -----------------------------------------------------------------------------

QtServices::QtServices() : previous_(installServices(this)) {}

QtServices::~QtServices() {
    // If other services have been installed since, they stay.
    if (&services() == this) installServices(previous_);
}

// An answer outside this list is shown as OK, though messageBox() still returns the number it was
// paired with.
static QMessageBox::StandardButton buttonOf(int answer) {
    switch (answer) {
    case mb::OK: return QMessageBox::Ok;
    case mb::Cancel: return QMessageBox::Cancel;
    case mb::Abort: return QMessageBox::Abort;
    case mb::Retry: return QMessageBox::Retry;
    case mb::Ignore: return QMessageBox::Ignore;
    case mb::Yes: return QMessageBox::Yes;
    case mb::No: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

// Takes the title from the box, so it must be called after setWindowTitle() and before the box is
// shown.
void keepTitleWhole(QMessageBox& box) {
    // The title bar's font is the window manager's, unknown here: the application font stands in,
    // with room for the bar's icon and buttons. A message box lays itself out when shown, from
    // its layout's least size, so the width goes there.
    const int title = QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle());
    const int room = title + kTitleBarRoom;
    // The spacer goes in a new row across all columns, so it widens the box without moving what is
    // there.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

int QtServices::messageBox(const MessageBoxRequest& request) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(qs(request.title.empty() ? AppTitle() : request.title));
    box.setTextFormat(Qt::PlainText); // the prompt may hold data: never markup
    box.setText(qs(request.prompt));
    switch (request.icon) {
    case mb::Critical: box.setIcon(QMessageBox::Critical); break;
    case mb::Question: box.setIcon(QMessageBox::Question); break;
    case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const std::vector<int> answers = MessageBoxRequest::answers(request.buttons);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    // Each button is kept with its answer, so the clicked one leads straight back to the number to
    // return.
    for (int a : answers) buttons.emplace_back(box.addButton(buttonOf(a)), a);
    const int def = request.defaultAnswer(), closed = request.closedAnswer();
    for (auto& [b, a] : buttons) {
        if (a == def) box.setDefaultButton(static_cast<QPushButton*>(b));
        // Escape and closing the box by its title bar then act as this button.
        if (a == closed) box.setEscapeButton(b);
    }
    if (request.alwaysOnTop) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    keepTitleWhole(box);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // A box that ends with none of these buttons clicked counts as closed.
    for (auto& [b, a] : buttons)
        if (b == clicked) return a;
    return closed;
}

std::optional<std::string> QtServices::fileDialog(const FileDialogRequest& r) {
    auto chosen = chooseFile(r);
    if (!chosen) return std::nullopt;
    return std::move(chosen->path);
}

std::optional<FileChoice> QtServices::chooseFile(const FileDialogRequest& r) {
    QFileDialog dlg(QApplication::activeWindow(), qs(r.title));
    // Qt's own dialog: the desktop's would apply the filters with its own rules.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Asking for an existing file has a meaning just when opening; a save may name a new one.
    dlg.setFileMode(!r.save && (r.flags & CommonDialog::FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, the reverse of the request's flag.
    if (r.save && !(r.flags & CommonDialog::OverwritePrompt)) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!r.defaultExt.empty()) dlg.setDefaultSuffix(qs(r.defaultExt));
    const QStringList filters = nameFilters(r.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // filterIndex counts from 1 and is brought into range: with three filters, 0 picks the
        // first and 7 the third.
        dlg.selectNameFilter(filters.value(std::clamp(r.filterIndex, 1, int(filters.size())) - 1));
    }
    QString dir = qs(r.initDir);
    const QFileInfo name(qs(r.fileName));
    // initDir goes before the folder in fileName. A bare "notes.txt" has the path "." and gives no
    // folder, while "docs/notes.txt" gives "docs".
    if (dir.isEmpty() && !r.fileName.empty() && name.path() != ".") dir = name.path();
    // A folder that doesn't exist is passed over, and the dialog starts where it would by itself.
    if (!dir.isEmpty() && QDir(dir).exists()) dlg.setDirectory(dir);
    if (!r.fileName.empty()) dlg.selectFile(name.fileName());
    // Runs again after the folder warning, with the same dialog, so the user can correct the name.
    // Cancel leaves the loop and gives no choice.
    while (dlg.exec() == QDialog::Accepted) {
        const QString chosen = dlg.selectedFiles().value(0);
        if (chosen.isEmpty()) return std::nullopt;
        if ((r.flags & CommonDialog::PathMustExist) && !QFileInfo(chosen).absoluteDir().exists()) {
            QMessageBox::warning(&dlg, dlg.windowTitle(), QFileDialog::tr("The folder does not exist."));
            continue;
        }
        // The filter is found by its text and returned counting from 1: the second entry has index
        // 1 and gives 2. If the text isn't found, the request's own index goes back.
        const int selected = filters.indexOf(dlg.selectedNameFilter());
        return FileChoice{QFile::encodeName(chosen).toStdString(), selected >= 0 ? selected + 1 : r.filterIndex};
    }
    return std::nullopt;
}

void QtServices::runModal(Form& form) {
    // The window may be destroyed while the loop below runs; the QPointer then turns null, which
    // the last line tests.
    QPointer<FormWindow> w = static_cast<FormWindow*>(windowFor(form));
    if (!form.Visible()) return;
    if (!w->isVisible()) {
        // Qt applies a change of modality when a window is shown, so this comes before show().
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        w->raise();
        w->activateWindow();
    }
    QEventLoop loop;
    // The listener refers to the local loop, so it has to be removed before this function returns,
    // if the window still exists.
    const int id = w->addHiddenListener([&loop] { loop.quit(); });
    loop.exec(QEventLoop::DialogExec);
    if (w) w->removeHiddenListener(id);
}

void QtServices::showForm(Form& form) { windowFor(form); }

// Handlers of the waiting events run inside this call, so the caller's state may have changed when
// it returns.
void QtServices::doEvents() { QCoreApplication::processEvents(); }

void QtServices::setBusy(bool busy) {
    // Qt keeps these cursors on a stack: two calls with true need two with false. A false with no
    // cursor set does nothing.
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void QtServices::beep() { QApplication::beep(); }

std::string QtServices::clipboardText() {
    QClipboard* c = QGuiApplication::clipboard();
    return c ? str(c->text()) : std::string();
}

void QtServices::setClipboardText(std::string text) {
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(qs(text));
}

void QtServices::unhandledError(const std::string& what) {
    // Written at once, as the box below waits for the event loop to turn.
    std::fprintf(stderr, "error: %s\n", what.c_str());
    // Shown without waiting: the handler that failed may be inside a paint or a nested loop.
    const QString text = qs(what);
    // The text is captured by value, because what may be gone when the timer fires.
    QTimer::singleShot(0, [text] {
        auto* box = new QMessageBox(QMessageBox::Critical, qs(AppTitle()), text, QMessageBox::Ok);
        box->setTextFormat(Qt::PlainText);
        // Nothing else owns the box, so it deletes itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    });
}

// ---- the program's main ---------------------------------------------------------------------

namespace {

// For the tests that drive a program under X, which see its widgets only as pixels: with
// CORVANE_TEXT_BOX_STATE naming a file, the program keeps in it, a few times a second, the state
// of each multi-line text box as its widget shows it (the file is replaced whole each time):
//   seq <n>
//   <control> chars <n> caret <n> scroll <value> <maximum> shown <0|1> at <x> <y> <w> <h> last <last non-empty line>
void keepTextBoxState(QTimer& timer) {
    const QByteArray path = qgetenv("CORVANE_TEXT_BOX_STATE");
    // With the variable unset or empty the timer isn't started, and the program does no work for
    // this.
    if (path.isEmpty()) return;
    // The counter has to outlive this function, so the timer's handler shares ownership of it.
    auto seq = std::make_shared<long long>(0);
    QObject::connect(&timer, &QTimer::timeout, &timer, [path, seq] {
        QByteArray out = "seq " + QByteArray::number(++*seq) + "\n";
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<FormWindow*>(top);
            if (!window) continue;
            for (QPlainTextEdit* e : window->findChildren<QPlainTextEdit*>()) {
                const Control* c = window->controlOf(e);
                if (!c) continue;
                // Lengths and caret positions count UTF-16 units, so a character outside the basic
                // plane counts as two.
                const QString text = e->toPlainText();
                QString last;
                for (const QString& line : text.split('\n'))
                    if (!line.isEmpty()) last = line;
                const QPoint at = e->mapToGlobal(QPoint(0, 0));
                const QScrollBar* bar = e->verticalScrollBar();
                out += QByteArray::fromStdString(c->Name()) + " chars " + QByteArray::number(text.size()) + " caret " +
                       QByteArray::number(e->textCursor().position()) + " scroll " + QByteArray::number(bar->value()) + " " +
                       QByteArray::number(bar->maximum()) + " shown " + (e->isVisible() ? "1" : "0") + " at " +
                       QByteArray::number(at.x()) + " " + QByteArray::number(at.y()) + " " + QByteArray::number(e->width()) +
                       " " + QByteArray::number(e->height()) + " last " + last.toUtf8() + "\n";
            }
        }
        QFile f(QString::fromLocal8Bit(path + ".new"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(out) == out.size()) {
            // Closed before the rename, so that buffered bytes are in the file when it takes the
            // final name.
            f.close();
            std::rename((path + ".new").constData(), path.constData());
        }
    });
    // Five times a second, once an event loop is running.
    timer.start(200);
}

} // namespace

int run(int& argc, char** argv, const std::function<Form&()>& mainForm) {
    // Widgets and timers need the application, so it is made first and, as a local, destroyed
    // last.
    QApplication app(argc, argv);
    QTimer textBoxState;
    keepTextBoxState(textBoxState);
    QApplication::setQuitOnLastWindowClosed(false); // closing is the main form's decision
    QtServices services;
    QtDesktop desktop;
    Form* main = nullptr;
    // If building the form fails inside guarded(), main stays null and the program ends with code
    // 1.
    guarded([&] { main = &mainForm(); });
    if (!main) {
        closeWindows();
        return 1;
    }
    auto* w = static_cast<FormWindow*>(windowFor(*main));
    // Added before Show(), so that a hide at any time after it is noticed.
    w->addHiddenListener([] { QCoreApplication::exit(0); });
    guarded([&] { main->Show(); });
    // exit() has no effect before exec() starts. A form that hides itself during Show() would
    // otherwise leave the loop waiting for a hide that has already been, so the loop is skipped.
    const int rc = main->Visible() ? app.exec() : 0;
    // The windows are closed while the application, services and desktop still exist.
    closeWindows();
    return rc;
}

} // namespace forms::qt
