#pragma once
// Conversions between the control model's values and Qt's: colours, fonts, texts, keys,
// pointers and paths.
#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>
#include <string>
#include <string_view>

#include "ui/types.h"

namespace zarvik::gui {

QColor ToQColor(ui::Color c);
ui::Color FromQColor(const QColor& c);
QFont ToQFont(const ui::Font& f);
ui::Font FromQFont(const QFont& f);
// Texts: UTF-8 in the model; CR LF and lone CR become line feeds for display.
QString ToQString(std::string_view s);
QString ToDisplayText(std::string_view s);
std::string FromQString(const QString& s);
// The Windows virtual-key code of a Qt key (0 when none), from one table.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers mods);
int ShiftStateOf(Qt::KeyboardModifiers mods);
int ButtonOf(Qt::MouseButton b);
int ButtonsOf(Qt::MouseButtons b);
Qt::CursorShape CursorShapeOf(int pointer);
// A program path (Windows form) as a host path for Qt, and back; unmapped paths stay as they are.
QString ToHostQPath(std::string_view programPath);
std::string FromHostQPath(const QString& hostPath);

}  // namespace zarvik::gui
