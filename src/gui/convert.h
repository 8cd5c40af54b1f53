#pragma once
// Conversions between the control model's values and Qt's: colours, fonts, texts, keys,
// pointers and paths.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <Qt>
#include <string>
#include <string_view>

#include "ui/types.h"

namespace zarvik::gui {

QColor ToQColor(ui::Color c);
ui::Color FromQColor(const QColor& c);
// The host face a Windows font name is shown in: the metric-compatible Liberation face where
// one is installed, else the name itself.
QString HostFontFamily(const QString& name);
QFont ToQFont(const ui::Font& f);
ui::Font FromQFont(const QFont& f);
// Texts: UTF-8 in the model; CR LF and lone CR become line feeds for display.
QString ToQString(std::string_view s);
QString ToDisplayText(std::string_view s);
// A text that is only drawn (captions, list lines): also the stand-ins of the characters host
// names may hold and Windows names may not, as visible look-alikes.
QString ToDrawnText(std::string_view s);
std::string FromQString(const QString& s);
// The Windows virtual-key code of a Qt key (0 when none), from one table.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers mods);
int ShiftStateOf(Qt::KeyboardModifiers mods);
int ButtonOf(Qt::MouseButton b);
int ButtonsOf(Qt::MouseButtons b);
Qt::CursorShape CursorShapeOf(int pointer);
// A common dialog's filter ("Description|*.a;*.b|...") as Qt's name filters
// ("Description (*.a *.b)"), with Windows' "*.*" as every file.
QStringList ToQtNameFilters(std::string_view filter);
// A program path (Windows form) as a host path for Qt, and back; unmapped paths stay as they are.
QString ToHostQPath(std::string_view programPath);
std::string FromHostQPath(const QString& hostPath);
// The program path of the file a file dialog gives back. A name typed in the program's form
// ("H:\cfg\my.cfg") reaches it as the last part of a host path in the dialog's folder; it
// names the file it says, not a file whose name is its text.
std::string FromDialogQPath(const QString& hostPath);

}  // namespace zarvik::gui
