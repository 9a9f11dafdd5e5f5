/*
 * Builds a frameless 600 x 480 window and lets one timer drive it. Each tick asks SplashState for
 * a step, which says whether to load the picture, how opaque the window is, when to tick next and
 * whether to close. The Close button and the last step both end in closeEvent, which stops the
 * timer and emits finished() once.
 */
#include "app/shell/qt/splash_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "app/shell/qt/pictures.h"

namespace vekt {

SplashWindow::SplashWindow() {
    setObjectName("form2");
    setWindowTitle("  ");
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(600, 480);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(64, 64, 64));
    setPalette(pal);

    // Created before the other children because it fills the window: later siblings stack above it
    // and stay visible. Its contents are stretched, so a picture of another shape is distorted to
    // fit.
    picture_ = new QLabel(this);
    picture_->setGeometry(0, 0, 600, 480);
    picture_->setScaledContents(true);
    picture_->setFrameShape(QFrame::Box);

    auto* version = new QLabel("Ver: 04 Mar 2025", this);
    version->setStyleSheet("color: white; background: black; font-size: 12pt;");
    version->adjustSize();
    version->move(460, 8);

    auto* close = new QPushButton("Close", this);
    close->setObjectName("splash_close");
    close->setGeometry(541, 451, 56, 26);
    close->setStyleSheet("background: black; color: cornsilk;");
    // The local button hides the member function of the same name, hence the explicit this.
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });

    // The project's own documentation and a new e-mail for a report.
    const QString docs = QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath("README.md")).toString();
    auto* page = new QLabel(QString("<a href=\"%1\" style=\"color:#9cd\">VEKT project page</a>").arg(docs), this);
    page->setOpenExternalLinks(true);
    page->adjustSize();
    page->move(10, 455);
    auto* report = new QLabel("<a href=\"mailto:?subject=VEKT%20issue\" style=\"color:#9cd\">"
                              "Report software issue / request assistance</a>",
                              this);
    report->setOpenExternalLinks(true);
    report->adjustSize();
    report->move(170, 455);

    // On a 1920 x 1080 screen at the origin this is (959, 539) - (299, 239), so the window goes to
    // (660, 300).
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());

    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &SplashWindow::on_tick);
    timer_.start();
}

void SplashWindow::on_tick() {
    const SplashState::Step step = state_.tick();
    if (step.load_picture) {
        // A picture beside the program wins; tried twice, then our own drawing.
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("opening_screen3.bmp");
        QImage img(path);
        if (img.isNull()) img = QImage(path);
        if (img.isNull()) img = make_splash_picture();
        picture_->setPixmap(QPixmap::fromImage(img));
    }
    // Setting the interval of a running QTimer starts its wait afresh, so it is touched only on a
    // change.
    if (timer_.interval() != step.interval_ms) timer_.setInterval(step.interval_ms);
    setWindowOpacity(step.opacity);
    if (step.close) close();
}

void SplashWindow::closeEvent(QCloseEvent* e) {
    timer_.stop();
    e->accept();
    // A closed window can receive another close event. The flag is set before the signal, so a
    // slot that closes the window again does not cause a second finished().
    if (!done_) {
        done_ = true;
        emit finished();
    }
}

}  // namespace vekt
