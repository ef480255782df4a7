#pragma once

#include <QIcon>

// The tool's icon, drawn rather than shipped as an image.
QIcon WindowIcon();
