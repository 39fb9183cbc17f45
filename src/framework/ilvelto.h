#pragma once

#include <QIcon>

// The program's one image list: window icons, action images, tab and menu glyphs, looked up
// by their index. Our own simple images: a standard icon of the style where one fits,
// otherwise a coloured tile with a short mark. An index without an image gives a null icon.
QIcon ilVelto(int index);
