// The program's icons, drawn at run time: the normal one and the one that signals new articles.
#pragma once

#include <QIcon>

QIcon normal_icon();
QIcon alert_icon();
