#pragma once

#include <QFont>
#include <QString>

/// The font of a dialog resource: the family named by the resource, then CJK families that
/// Linux desktops carry, so Chinese texts never show as empty boxes where the named family is
/// missing. `points` is the resource's size in points.
QFont MakeDialogFont(const QString& family, int points);
