#pragma once

#include <QPixmap>

// The splash window's product picture: the eight-channel module on its DIN rail beside the
// product's name, drawn rather than shipped as an image.
QPixmap ProductPicture();
