#pragma once
// Pictures drawn by the program itself: the start-up picture and the help pages.
#include <QImage>
#include <QString>

namespace vekt {

// The start-up picture, 600 x 480.
QImage make_splash_picture();

// A help picture of the given size for one of the help-page picture names; a null image for a
// name we have no picture for.
QImage make_help_picture(const QString& name, int width, int height);

// A picture from the program folder when a file of that name is there, else our own drawing.
QImage load_picture(const QString& name, int width, int height);

}  // namespace vekt
