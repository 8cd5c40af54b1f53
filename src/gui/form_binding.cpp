#include "gui/form_binding.h"

#include <QCheckBox>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDropEvent>
#include <QEventLoop>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStaticText>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <unordered_map>
#include <utility>

#include "gui/convert.h"
#include "gui/qt_window_system.h"
#include "platform/host_names.h"
#include "platform/last_words.h"
#include "ui/text_util.h"

namespace zarvik::gui {

namespace {

using ui::ControlKind;

// Which controls are drawn by the binder itself (the classic "graphical" controls are always
// below the windowed ones).
bool IsGraphical(ControlKind k) {
    return k == ControlKind::Label || k == ControlKind::Image || k == ControlKind::Line || k == ControlKind::Shape;
}

// Replays a display list; units are the surface's, turned into pixels by the factors.
void PaintOps(QPainter& p, const ui::Canvas& canvas, double pxPerUnitX, double pxPerUnitY) {
    for (const ui::DrawOp& op : canvas.Ops()) {
        QPointF a(op.x1 * pxPerUnitX, op.y1 * pxPerUnitY);
        QPointF b(op.x2 * pxPerUnitX, op.y2 * pxPerUnitY);
        QPen pen(ToQColor(op.color));
        pen.setWidth(std::max(1, op.width));
        p.setPen(pen);
        switch (op.kind) {
            case ui::DrawOp::Kind::Line: p.drawLine(a, b); break;
            case ui::DrawOp::Kind::Box:
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(a, b).normalized());
                break;
            case ui::DrawOp::Kind::FilledBox:
                p.fillRect(QRectF(a, b).normalized(), ToQColor(op.fill));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(a, b).normalized());
                break;
            case ui::DrawOp::Kind::Point: p.drawPoint(a); break;
            case ui::DrawOp::Kind::Text: {
                QFont f = ToQFont(op.font);
                p.setFont(f);
                p.drawText(a + QPointF(0, QFontMetricsF(f).ascent()), ToDrawnText(op.text));
                break;
            }
        }
    }
}

QPixmap LoadPicture(const std::string& path) {
    if (path.empty()) return {};
    return QPixmap(ToHostQPath(path));
}

// A control the binder paints itself: label, image, line, shape, picture box.
class PaintedWidget : public QWidget {
public:
    PaintedWidget(FormBinding& b, ui::Control& c, QWidget* parent) : QWidget(parent), b_(b), c_(&c) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        if (c.Kind() == ControlKind::Line) setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(c.Kind() == ControlKind::PictureBox ? Qt::StrongFocus : Qt::NoFocus);
    }
    void Detach() { c_ = nullptr; }
    bool Graphical() const { return c_ != nullptr && IsGraphical(c_->Kind()); }
    void SetText(const QString& t) {
        text_ = t;
        staticReady_ = false;
        cellsKnown_ = false;
    }
    void FontChanged() {
        staticReady_ = false;
        cellsKnown_ = false;
        textHeight_ = -1;
    }
    void SetPicture(QPixmap p) { pix_ = std::move(p); }
    QPointF lineOffset;

protected:
    // The binder's filter has given the mouse to the control; as on Windows, the form or
    // container below it does not get the same press or move as well.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void paintEvent(QPaintEvent*) override {
        if (c_ == nullptr || b_.Detached()) return;
        QPainter p(this);
        switch (c_->Kind()) {
            case ControlKind::Label: PaintLabel(p, static_cast<ui::Label&>(*c_)); break;
            case ControlKind::PictureBox: PaintPicture(p, static_cast<ui::PictureBox&>(*c_)); break;
            case ControlKind::Image: PaintImage(p, static_cast<ui::Image&>(*c_)); break;
            case ControlKind::Line: PaintLine(p, static_cast<ui::LineControl&>(*c_)); break;
            case ControlKind::Shape: PaintShape(p, static_cast<ui::Shape&>(*c_)); break;
            default: break;
        }
    }

private:
    void PaintLabel(QPainter& p, const ui::Label& l) {
        QRect r = rect();
        if (!l.Transparent()) p.fillRect(r, ToQColor(l.BackColor()));
        if (l.BorderStyle() != 0) {
            p.setPen(QColor(0, 0, 0));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
        if (text_.isEmpty()) return;
        // Text stands at the top, as the classic labels draw it. The fonts standing in for
        // the classic ones can be taller than the row made for them: then the text sits on
        // the row's bottom, so that what is cut is the empty space above the capitals and
        // not the tails of g, p, q, y or an underscore.
        // Rows repaint far more often than their font changes: measure it once.
        if (textHeight_ < 0) textHeight_ = QFontMetrics(font()).height();
        const int textHeight = textHeight_;
        const bool tooTall = textHeight > r.height();
        int flags = tooTall ? Qt::AlignBottom : Qt::AlignTop;
        switch (l.Alignment()) {
            case ui::Alignment::Left: flags |= Qt::AlignLeft; break;
            case ui::Alignment::Right: flags |= Qt::AlignRight; break;
            case ui::Alignment::Center: flags |= Qt::AlignHCenter; break;
        }
        bool wrap = l.WordWrap() || text_.contains(QLatin1Char('\n'));
        bool mnemonic = l.UseMnemonic() && text_.contains(QLatin1Char('&'));
        p.setPen(l.Enabled() ? ToQColor(l.ForeColor()) : QColor(109, 109, 109));
        p.setFont(font());
        if (!wrap && !mnemonic) {
            if (l.Alignment() == ui::Alignment::Left && InCells()) {
                p.setClipRect(r);
                DrawInCells(p, QPointF(r.left(), tooTall ? r.bottom() + 1 - textHeight : r.top()));
                return;
            }
            // Rows are redrawn far more often than their text changes: keep the laid-out text.
            // A text far longer than the row can show (a path thousands of folders deep on the
            // status line) is laid out only as far as the row reaches, no character being
            // narrower than a pixel but those that join another: laying out all of it took
            // longer than the step of work it reported.
            const qsizetype reach = r.width() + 64;
            const bool cut = l.Alignment() == ui::Alignment::Left && text_.size() > reach;
            if (!staticReady_ || (staticCut_ >= 0 && staticCut_ < reach)) {
                staticText_.setTextFormat(Qt::PlainText);
                staticText_.setText(cut ? text_.left(reach) : text_);
                staticCut_ = cut ? reach : -1;
                staticText_.prepare(QTransform(), font());
                staticReady_ = true;
            }
            double x = r.left();
            double w = staticText_.size().width();
            if (l.Alignment() == ui::Alignment::Right) x = r.right() + 1 - w;
            else if (l.Alignment() == ui::Alignment::Center) x = r.left() + (r.width() - w) / 2;
            p.setClipRect(r);
            p.drawStaticText(QPointF(x, tooTall ? r.bottom() + 1 - textHeight : r.top()), staticText_);
            return;
        }
        if (wrap) flags |= Qt::TextWordWrap;
        if (l.UseMnemonic()) flags |= Qt::TextShowMnemonic;
        p.drawText(r, flags, text_);
    }
    // A fixed-pitch text that holds characters beyond ASCII: its fields are laid out in columns,
    // a wide character in two, but the font drawing such a character (often a fallback font)
    // need not make it that wide. Drawn column by column, whatever follows stays in line.
    bool InCells() {
        if (!cellsKnown_) {
            cellsKnown_ = true;
            cells_ = false;
            for (QChar c : std::as_const(text_)) {
                if (c.unicode() >= 0x80) {
                    cells_ = QFontInfo(font()).fixedPitch();
                    break;
                }
            }
        }
        return cells_;
    }
    void DrawInCells(QPainter& p, QPointF at) {
        const QFontMetricsF fm(font());
        const double cell = fm.horizontalAdvance(QLatin1Char('0'));
        const double baseline = at.y() + fm.ascent();
        double x = at.x();
        double lastRoom = 0;
        QString run;  // narrow characters the font draws one column wide, drawn together
        double runX = x;
        const auto flush = [&] {
            if (!run.isEmpty()) p.drawText(QPointF(runX, baseline), run);
            run.clear();
        };
        for (char32_t cp : text_.toUcs4()) {
            const QString ch = QString::fromUcs4(&cp, 1);
            const int cols = ui::ColumnsOf(static_cast<int>(cp));
            if (cols == 0) {
                // A combining mark goes onto the character before it.
                flush();
                p.drawText(QPointF(x - lastRoom, baseline), ch);
                continue;
            }
            const double room = cols * cell;
            const double w = fm.horizontalAdvance(ch);
            if (cols == 1 && std::abs(w - cell) < 0.5) {
                if (run.isEmpty()) runX = x;
                run += ch;
            } else {
                flush();
                p.save();
                p.translate(x, baseline);
                // Squeezed into its columns when wider, centred in them when narrower.
                if (w > room) p.scale(room / w, 1.0);
                p.drawText(QPointF(w > room ? 0.0 : (room - w) / 2, 0.0), ch);
                p.restore();
            }
            x += room;
            lastRoom = room;
        }
        flush();
    }
    void PaintPicture(QPainter& p, const ui::PictureBox& pb) {
        p.fillRect(rect(), ToQColor(pb.BackColor()));
        if (!pix_.isNull()) {
            if (pb.StretchPicture())
                p.drawPixmap(rect(), pix_);
            else
                p.drawPixmap(0, 0, pix_);
        }
        double k = pb.ScaleMode() == ui::ScaleMode::Pixels ? 1.0 : 1.0 / b_.TppX();
        double ky = pb.ScaleMode() == ui::ScaleMode::Pixels ? 1.0 : 1.0 / b_.TppY();
        PaintOps(p, pb.Draw, k, ky);
        if (pb.BorderStyle() != 0) {
            p.setPen(QColor(100, 100, 100));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void PaintImage(QPainter& p, const ui::Image& im) {
        if (pix_.isNull()) return;
        if (im.Stretch())
            p.drawPixmap(rect(), pix_);
        else
            p.drawPixmap(0, 0, pix_);
    }
    void PaintLine(QPainter& p, const ui::LineControl& l) {
        QPen pen(ToQColor(l.BorderColor()));
        pen.setWidth(std::max(1, l.BorderWidth()));
        p.setPen(pen);
        QPointF a(b_.ToPxX(l, l.X1()), b_.ToPxY(l, l.Y1()));
        QPointF z(b_.ToPxX(l, l.X2()), b_.ToPxY(l, l.Y2()));
        p.drawLine(a - lineOffset, z - lineOffset);
    }
    void PaintShape(QPainter& p, const ui::Shape& s) {
        p.setRenderHint(QPainter::Antialiasing, s.ShapeKind() != ui::Shape::Kind::Rectangle);
        QPen pen(ToQColor(s.BorderColor()));
        pen.setWidth(std::max(1, s.BorderWidth()));
        p.setPen(pen);
        p.setBrush(s.Filled() ? QBrush(ToQColor(s.FillColor())) : QBrush(Qt::NoBrush));
        QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        using K = ui::Shape::Kind;
        if (s.ShapeKind() == K::Square || s.ShapeKind() == K::Circle || s.ShapeKind() == K::RoundedSquare) {
            double d = std::min(r.width(), r.height());
            r = QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
        }
        switch (s.ShapeKind()) {
            case K::Oval:
            case K::Circle: p.drawEllipse(r); break;
            case K::RoundedRectangle:
            case K::RoundedSquare: p.drawRoundedRect(r, r.width() / 8, r.height() / 8); break;
            default: p.drawRect(r); break;
        }
    }

    FormBinding& b_;
    ui::Control* c_;
    QString text_;
    QStaticText staticText_;
    bool staticReady_ = false;
    qsizetype staticCut_ = -1;  // the characters laid out of a text cut to the row's reach
    bool cells_ = false;  // the text is drawn column by column (see InCells)
    bool cellsKnown_ = false;  // cells_ holds for the text and font
    int textHeight_ = -1;
    QPixmap pix_;
};

// A check box without a caption is all indicator: the small boxes of a form (13 pixels)
// leave no room for the style's indicator beside its margins, which then draws an empty
// square. The indicator fills the box instead, and the whole box takes the click.
class BoxOnlyCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!text().isEmpty()) {
            QCheckBox::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const int side = std::min(width(), height());
        opt.rect = QRect((width() - side) / 2, (height() - side) / 2, side, side);
        p.drawPrimitive(QStyle::PE_IndicatorCheckBox, opt);
    }
    bool hitButton(const QPoint& pos) const override {
        return text().isEmpty() ? rect().contains(pos) : QCheckBox::hitButton(pos);
    }
};

// The top-level widget of a form: its client area, surface and window events.
class FormWidget : public QWidget {
public:
    FormWidget(FormBinding& b, QtWindowSystem& ws) : QWidget(nullptr), b_(b), ws_(ws) {
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    bool syncing = false;

protected:
    void paintEvent(QPaintEvent* e) override {
        if (b_.Detached()) return;
        ui::Form& f = b_.Model();
        QPainter p(this);
        p.fillRect(rect(), ToQColor(f.BackColor()));
        double k = f.ScaleMode() == ui::ScaleMode::Pixels ? 1.0 : 1.0 / b_.TppX();
        double ky = f.ScaleMode() == ui::ScaleMode::Pixels ? 1.0 : 1.0 / b_.TppY();
        PaintOps(p, f.Draw, k, ky);
        p.end();
        // The form's Paint belongs to the form's own surface being painted again (shown,
        // uncovered, resized, refreshed), not to a control repainting the area under it.
        if (!QRegion(rect()).subtracted(e->region()).isEmpty()) return;
        if (FormBinding::Held()) {
            Defer(kPaint);
            return;
        }
        FormBinding::Guard([&] { f.FirePaint(); });
    }
    void closeEvent(QCloseEvent* e) override {
        // The model decides: QueryUnload may keep the form; the binder hides what it unloads.
        e->ignore();
        if (b_.Detached()) return;
        if (FormBinding::Held()) {
            Defer(kClose);
            return;
        }
        ui::Form& f = b_.Model();
        FormBinding::Guard([&] { f.UnloadForm(ui::UnloadMode::FormControlMenu); });
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (syncing || isMinimized() || b_.Detached()) return;
        if (FormBinding::Held()) {
            Defer(kResize);
            return;
        }
        SizeNow();
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        if (syncing || b_.Detached()) return;
        ui::Form& f = b_.Model();
        ui::FrameMetrics fm = ws_.FrameOf(f);
        f.MovedBySystem((x() - fm.Left) * b_.TppX(), (y() - fm.Top) * b_.TppY());
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (e->type() != QEvent::WindowStateChange || syncing || b_.Detached()) return;
        if (FormBinding::Held()) {
            Defer(kStateChange);
            return;
        }
        StateNow();
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate && !b_.Detached()) {
            if (FormBinding::Held())
                Defer(kActivate);
            else
                ActivateNow();
        }
        return QWidget::event(e);
    }

private:
    void SizeNow() {
        ui::Form& f = b_.Model();
        ui::FrameMetrics fm = ws_.FrameOf(f);
        double w = (width() + fm.Left + fm.Right) * b_.TppX();
        double h = (height() + fm.Top + fm.Bottom) * b_.TppY();
        FormBinding::Guard([&] { f.SizeChangedBySystem(w, h); });
    }
    void StateNow() {
        ui::WindowState s = isMinimized()   ? ui::WindowState::Minimized
                            : isMaximized() ? ui::WindowState::Maximized
                                            : ui::WindowState::Normal;
        ui::Form& f = b_.Model();
        FormBinding::Guard([&] { f.SetWindowState(s); });
    }
    void ActivateNow() {
        ui::Form& f = b_.Model();
        // A window under a modal one cannot become the active one. The activation arrives on
        // its own time (the window system's, after windows shown and hidden meanwhile) and
        // would otherwise deactivate the modal window that came up since.
        if (const QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != this) return;
        if (f.IsLoaded() && f.Visible()) FormBinding::Guard([&] { ws_.ActivatedBySystem(f); });
    }

    // Window events that came while the program was held reach the form once it is free: each
    // kind once, as the window stands by then, so a resize gives the final size; the close
    // comes last, since it may unload the form.
    enum : unsigned { kStateChange = 1, kResize = 2, kActivate = 4, kPaint = 8, kClose = 16 };
    void Defer(unsigned what) {
        const bool posted = deferred_ != 0;
        deferred_ |= what;
        if (!posted) FormBinding::WhenFree(this, [this] { Redeliver(); });
    }
    void Redeliver() {
        const unsigned what = std::exchange(deferred_, 0U);
        if ((what & kStateChange) != 0 && !b_.Detached()) StateNow();
        if ((what & kResize) != 0 && !b_.Detached() && !isMinimized()) SizeNow();
        if ((what & kActivate) != 0 && !b_.Detached() && isActiveWindow()) ActivateNow();
        if ((what & kPaint) != 0 && !b_.Detached()) {
            ui::Form& f = b_.Model();
            FormBinding::Guard([&] { f.FirePaint(); });
        }
        if ((what & kClose) != 0 && !b_.Detached()) {
            ui::Form& f = b_.Model();
            FormBinding::Guard([&] { f.UnloadForm(ui::UnloadMode::FormControlMenu); });
        }
    }

    FormBinding& b_;
    QtWindowSystem& ws_;
    unsigned deferred_ = 0;
};

}  // namespace

namespace {

bool TakesNoFocus(ControlKind kind) {
    return kind == ControlKind::CommandButton || kind == ControlKind::CheckBox || kind == ControlKind::OptionButton;
}

}  // namespace

// ---------------------------------------------------------------- life cycle

FormBinding::FormBinding(QtWindowSystem& ws, ui::Form& form) : ws_(ws), form_(form) {
    paceTimer_.setSingleShot(true);
    paceTimer_.setInterval(kPaceMilliseconds);
    connect(&paceTimer_, &QTimer::timeout, this, [this] { Flush(); });
    auto* fw = new FormWidget(*this, ws);
    window_ = fw;
    form_.SetPeerData(window_);
    Watch(window_, form_);
    bool anyFocusable = false;
    for (ui::Control* c : form_.Controls()) anyFocusable = anyFocusable || c->CanFocus();
    window_->setFocusPolicy(anyFocusable ? Qt::NoFocus : Qt::StrongFocus);
    window_->setMouseTracking(true);
    for (ui::Control* c : form_.Controls()) CreateWidget(*c);
    // Containers may be declared after what they hold: parent in a second pass, then stack the
    // graphical controls under the windowed ones.
    for (ui::Control* c : form_.Controls())
        if (c->Container() != nullptr && WidgetOf(*c) != nullptr) WidgetOf(*c)->setParent(ParentWidgetOf(*c));
    for (bool graphical : {true, false})
        for (ui::Control* c : form_.Controls())
            if (WidgetOf(*c) != nullptr && IsGraphical(c->Kind()) == graphical) WidgetOf(*c)->raise();
    // Tab moves through the controls in TabIndex order.
    std::vector<ui::Control*> tabbed;
    for (ui::Control* c : form_.Controls())
        if (c->CanFocus() && WidgetOf(*c) != nullptr) tabbed.push_back(c);
    std::stable_sort(tabbed.begin(), tabbed.end(),
                     [](ui::Control* a, ui::Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (size_t i = 0; i < tabbed.size(); ++i) {
        // Outside the tab order a box still takes the focus when clicked; a button does not,
        // so the keys go on to the control that had them.
        if (!tabbed[i]->TabStop()) WidgetOf(*tabbed[i])->setFocusPolicy(TakesNoFocus(tabbed[i]->Kind()) ? Qt::NoFocus : Qt::ClickFocus);
        if (i > 0) QWidget::setTabOrder(WidgetOf(*tabbed[i - 1]), WidgetOf(*tabbed[i]));
    }
    form_.SetPeer(this);
    form_.TakeDirty();
    SyncForm(ui::dirty::All);
    for (ui::Control* c : form_.Controls()) {
        c->TakeDirty();
        Sync(*c, ui::dirty::All);
    }
}

void FormBinding::Detach() {
    detached_ = true;
    for (auto& [o, c] : watched_) o->removeEventFilter(this);
    watched_.clear();
    for (QObject* o : window_->findChildren<QObject*>()) QObject::disconnect(o, nullptr, this, nullptr);
}

FormBinding::~FormBinding() {
    watched_.clear();
    delete window_;
}

void FormBinding::Guard(const std::function<void()>& f) {
    if (held_ > 0) return;
    struct Running {
        Running() { ++running_; }
        ~Running() { --running_; }
    } running;
    try {
        f();
    } catch (const std::exception& e) {
        platform::SayWhy(std::string("an event handler failed; the program goes on: ") + e.what());
    } catch (...) {
        platform::SayWhy("an event handler failed; the program goes on");
    }
}

void FormBinding::WhenFree(QObject* context, std::function<void()> f) {
    if (held_ == 0) {
        Guard(f);
        return;
    }
    // Looked at again shortly: the hold ends when the program's work is done, and the event
    // loop that runs next delivers it.
    QTimer::singleShot(5, context, [context, f = std::move(f)]() mutable { WhenFree(context, std::move(f)); });
}

double FormBinding::TppX() const { return ws_.TwipsPerPixelX(); }
double FormBinding::TppY() const { return ws_.TwipsPerPixelY(); }
int FormBinding::ToPxX(const ui::Control& c, double v) const {
    return static_cast<int>(std::lround(v * c.TwipsPerUnitX() / TppX()));
}
int FormBinding::ToPxY(const ui::Control& c, double v) const {
    return static_cast<int>(std::lround(v * c.TwipsPerUnitY() / TppY()));
}

void FormBinding::Watch(QWidget* w, ui::Control& c) {
    watched_[w] = &c;
    w->installEventFilter(this);
    w->setMouseTracking(true);
}

ui::Control* FormBinding::ControlOf(QObject* o) const {
    auto it = watched_.find(o);
    return it == watched_.end() ? nullptr : it->second;
}

QWidget* FormBinding::ParentWidgetOf(ui::Control& c) const {
    if (c.Container() != nullptr)
        if (QWidget* w = WidgetOf(*c.Container())) return w;
    return window_;
}

QWidget* FormBinding::CreateWidget(ui::Control& c) {
    QWidget* parent = ParentWidgetOf(c);
    QWidget* w = nullptr;
    switch (c.Kind()) {
        case ControlKind::Label:
        case ControlKind::PictureBox:
        case ControlKind::Image:
        case ControlKind::Line:
        case ControlKind::Shape: w = new PaintedWidget(*this, c, parent); break;
        case ControlKind::TextBox:
            if (static_cast<ui::TextBox&>(c).MultiLine())
                w = new QPlainTextEdit(parent);
            else
                w = new QLineEdit(parent);
            break;
        case ControlKind::ListBox: w = new QListWidget(parent); break;
        case ControlKind::ComboBox: w = new QComboBox(parent); break;
        case ControlKind::CheckBox: w = new BoxOnlyCheckBox(parent); break;
        case ControlKind::OptionButton: {
            auto* r = new QRadioButton(parent);
            r->setAutoExclusive(false);  // the model keeps the group exclusive
            w = r;
            break;
        }
        case ControlKind::CommandButton: {
            auto* b = new QPushButton(parent);
            b->setAutoDefault(false);
            w = b;
            break;
        }
        case ControlKind::Frame: w = new QGroupBox(parent); break;
        case ControlKind::HScrollBar: w = new QScrollBar(Qt::Horizontal, parent); break;
        case ControlKind::VScrollBar: w = new QScrollBar(Qt::Vertical, parent); break;
        case ControlKind::Form:
        case ControlKind::Menu:
        case ControlKind::Timer: return nullptr;
    }
    c.SetPeerData(w);
    Watch(w, c);
    Connect(c, w);
    return w;
}

void FormBinding::Connect(ui::Control& c, QWidget* w) {
    ui::Control* cp = &c;
    switch (c.Kind()) {
        case ControlKind::TextBox: {
            auto* tb = static_cast<ui::TextBox*>(cp);
            if (auto* le = qobject_cast<QLineEdit*>(w)) {
                connect(le, &QLineEdit::textEdited, this, [this, tb, le](const QString& t) {
                    if (!syncing_)
                        Guard([&] { tb->UserSetText(platform::FromLookAlikes(FromQString(t), tb->Text()), le->cursorPosition()); });
                });
                connect(le, &QLineEdit::selectionChanged, this, [this, tb, le] {
                    if (syncing_) return;
                    int start = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
                    tb->SetSelStart(start);
                    tb->SetSelLength(static_cast<int>(le->selectedText().size()));
                });
                connect(le, &QLineEdit::cursorPositionChanged, this, [this, tb, le](int, int pos) {
                    if (!syncing_ && !le->hasSelectedText()) tb->SetSelStart(pos);
                });
            } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
                Watch(pe->viewport(), c);
                connect(pe, &QPlainTextEdit::textChanged, this, [this, tb, pe] {
                    if (syncing_) return;
                    QString t = pe->toPlainText();
                    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
                    int caret = pe->textCursor().position() + pe->textCursor().blockNumber();
                    Guard([&] { tb->UserSetText(FromQString(t), caret); });
                });
            }
            break;
        }
        case ControlKind::ListBox: {
            auto* lw = static_cast<QListWidget*>(w);
            auto* lb = static_cast<ui::ListBox*>(cp);
            Watch(lw->viewport(), c);
            connect(lw, &QListWidget::itemSelectionChanged, this, [this, lw, lb] {
                if (syncing_) return;
                if (lb->MultiSelect() == 0) {
                    Guard([&] { lb->UserSelect(lw->currentRow()); });
                    return;
                }
                std::vector<char> sel(static_cast<size_t>(lw->count()), 0);
                for (QListWidgetItem* it : lw->selectedItems()) sel[static_cast<size_t>(lw->row(it))] = 1;
                Guard([&] { lb->UserSetSelection(sel, lw->currentRow()); });
            });
            connect(lw, &QListWidget::itemDoubleClicked, this,
                    [lb](QListWidgetItem*) { Guard([&] { lb->UserDblClick(); }); });
            connect(lw, &QListWidget::itemChanged, this, [this, lw, lb](QListWidgetItem* it) {
                if (syncing_ || !lb->CheckBoxes()) return;
                const int row = lw->row(it);
                const bool ticked = it->checkState() == Qt::Checked;
                if (row >= 0 && ticked != lb->Checked(row)) Guard([&] { lb->UserCheck(row, ticked); });
            });
            connect(lw->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, lb](int v) {
                if (!syncing_) lb->SetTopIndex(v);
            });
            break;
        }
        case ControlKind::ComboBox: {
            auto* cw = static_cast<QComboBox*>(w);
            auto* cb = static_cast<ui::ComboBox*>(cp);
            connect(cw, &QComboBox::activated, this, [this, cb](int i) {
                if (!syncing_) Guard([&] { cb->UserSelect(i); });
            });
            connect(cw, &QComboBox::editTextChanged, this, [this, cb](const QString& t) {
                if (!syncing_ && cb->Style() != 2) Guard([&] { cb->UserSetText(FromQString(t)); });
            });
            break;
        }
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::CommandButton:
            connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, this, [this, cp, w] {
                if (syncing_) return;
                Guard([&] { cp->UserClick(); });
                // The widget toggled itself; the model has the last word.
                if (ControlOf(w) == cp) SyncValue(*cp, w);
            });
            break;
        case ControlKind::HScrollBar:
        case ControlKind::VScrollBar: {
            auto* sw = static_cast<QScrollBar*>(w);
            auto* sb = static_cast<ui::ScrollBar*>(cp);
            connect(sw, &QScrollBar::valueChanged, this, [this, sw, sb](int v) {
                if (!syncing_) Guard([&] { sb->UserScroll(v, sw->isSliderDown()); });
            });
            connect(sw, &QScrollBar::sliderReleased, this, [this, sw, sb] {
                if (!syncing_) Guard([&] { sb->UserScroll(sw->value(), false); });
            });
            break;
        }
        default: break;
    }
}

// Graphical controls (labels, images, lines, shapes) have no window of their own: they lie
// under every windowed sibling, so that a list or box shown over them is never hidden.
// Raising one puts it above the other graphical ones only.
static void RaiseInLayer(ui::Control& c, QWidget* w) {
    w->raise();
    if (!IsGraphical(c.Kind()) || w->parentWidget() == nullptr) return;
    for (QObject* o : w->parentWidget()->children()) {
        auto* sib = qobject_cast<QWidget*>(o);
        if (sib == nullptr || sib == w || sib->isWindow()) continue;
        const auto* painted = dynamic_cast<PaintedWidget*>(sib);
        if (painted == nullptr || !painted->Graphical()) {
            w->stackUnder(sib);
            return;
        }
    }
}

void FormBinding::ControlCreated(ui::Control& c) {
    QWidget* w = CreateWidget(c);
    if (w == nullptr) return;
    c.TakeDirty();
    Sync(c, ui::dirty::All);
}

void FormBinding::ControlDestroyed(ui::Control& c) {
    queue_.erase(std::remove(queue_.begin(), queue_.end(), &c), queue_.end());
    auto* w = static_cast<QWidget*>(c.PeerData());
    c.SetPeerData(nullptr);
    for (auto it = watched_.begin(); it != watched_.end();) it = it->second == &c ? watched_.erase(it) : std::next(it);
    if (w == nullptr) return;
    // The widget may be delivering the event whose handler unloaded it: cut it loose now and
    // delete it when the event is done.
    QObject::disconnect(w, nullptr, this, nullptr);
    if (auto* pw = dynamic_cast<PaintedWidget*>(w)) pw->Detach();
    ++tearingDown_;
    w->hide();
    --tearingDown_;
    // Whatever the hiding set off may have queued the control again.
    queue_.erase(std::remove(queue_.begin(), queue_.end(), &c), queue_.end());
    w->deleteLater();
}

void FormBinding::ControlChanged(ui::Control& c) {
    queue_.push_back(&c);
    ScheduleFlush();
}

void FormBinding::ScheduleFlush() {
    if (flushScheduled_) return;
    flushScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A DoEvents flushed them meanwhile: the flush that comes for later changes is
            // theirs.
            if (!flushScheduled_) return;
            // Still scheduled, so that the changes made meanwhile wait for the same flush; a
            // DoEvents before it flushes them at once. One timer: a flush by DoEvents while
            // it ran must not leave it to start another beside the next one, or the flushes
            // would multiply over a long run until every step drew the window.
            if (paced_ > 0) {
                if (!paceTimer_.isActive()) paceTimer_.start();
                return;
            }
            Flush();
        },
        Qt::QueuedConnection);
}

void FormBinding::Flush() {
    flushScheduled_ = false;
    paceTimer_.stop();
    if (detached_) {
        queue_.clear();
        return;
    }
    std::vector<ui::Control*> batch;
    batch.swap(queue_);
    for (ui::Control* c : batch) {
        uint32_t bits = c->TakeDirty();
        if (bits == 0) continue;
        if (c == &form_)
            SyncForm(bits);
        else
            Sync(*c, bits);
    }
}

void FormBinding::RunModal() {
    QEventLoop loop;
    QPointer<QObject> guard(&loop);
    modalLoops_.push_back(guard);
    loop.exec(QEventLoop::DialogExec);
}

void FormBinding::EndModal() {
    while (!modalLoops_.empty()) {
        QPointer<QObject> l = modalLoops_.back();
        modalLoops_.pop_back();
        if (l) static_cast<QEventLoop*>(l.data())->quit();
    }
}

// ---------------------------------------------------------------- model -> widgets

void FormBinding::ApplyWindowFlags() {
    using BS = ui::BorderStyle;
    BS bs = form_.BorderStyle();
    Qt::WindowFlags f = form_.ShowInTaskbar() ? Qt::Window : Qt::Tool;
    if (bs == BS::FixedToolWindow || bs == BS::SizableToolWindow) f = Qt::Tool;
    if (bs == BS::None) {
        f |= Qt::FramelessWindowHint;
    } else {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (form_.ControlBox()) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (form_.ControlBox() && form_.MinButton()) f |= Qt::WindowMinimizeButtonHint;
        if (form_.ControlBox() && form_.MaxButton()) f |= Qt::WindowMaximizeButtonHint;
    }
    if (form_.TopMost()) f |= Qt::WindowStaysOnTopHint;
    if (form_.BottomMost()) f |= Qt::WindowStaysOnBottomHint;
    if (f == window_->windowFlags()) return;
    bool visible = window_->isVisible();
    window_->setWindowFlags(f);
    if (visible) window_->show();
}

void FormBinding::SyncForm(uint32_t bits) {
    auto* fw = static_cast<FormWidget*>(window_);
    fw->syncing = true;
    if (bits & ui::dirty::Style) ApplyWindowFlags();
    if (bits & (ui::dirty::Geometry | ui::dirty::Style)) {
        ui::FrameMetrics fm = ws_.FrameOf(form_);
        int x = static_cast<int>(std::lround(form_.Left() / TppX())) + fm.Left;
        int y = static_cast<int>(std::lround(form_.Top() / TppY())) + fm.Top;
        int w = std::max(1, static_cast<int>(std::lround(form_.Width() / TppX())) - fm.Left - fm.Right);
        int h = std::max(1, static_cast<int>(std::lround(form_.Height() / TppY())) - fm.Top - fm.Bottom);
        using BS = ui::BorderStyle;
        bool sizable = form_.BorderStyle() == BS::Sizable || form_.BorderStyle() == BS::SizableToolWindow;
        if (form_.WindowState() == ui::WindowState::Normal) {
            if (sizable) {
                window_->setMinimumSize(0, 0);
                window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                window_->setGeometry(x, y, w, h);
            } else {
                window_->setFixedSize(w, h);
                window_->move(x, y);
            }
        }
        Qt::WindowStates ws = form_.WindowState() == ui::WindowState::Minimized   ? Qt::WindowMinimized
                              : form_.WindowState() == ui::WindowState::Maximized ? Qt::WindowMaximized
                                                                                  : Qt::WindowNoState;
        if ((window_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) != ws) window_->setWindowState(ws);
    }
    if (bits & ui::dirty::Text) window_->setWindowTitle(ToQString(form_.Caption()));
    if (bits & ui::dirty::Font) window_->setFont(ToQFont(form_.GetFont()));
    if (bits & ui::dirty::Enabled) window_->setEnabled(form_.Enabled());
    if (bits & ui::dirty::Pointer) window_->setCursor(CursorShapeOf(form_.MousePointer()));
    if (bits & ui::dirty::Picture) window_->setWindowIcon(QIcon(ToHostQPath(form_.Icon())));
    if (bits & ui::dirty::Style) window_->setAcceptDrops(form_.OLEDropEnabled());
    if ((bits & ui::dirty::Drawing) && window_->updatesEnabled() != form_.Redraw())
        window_->setUpdatesEnabled(form_.Redraw());
    if (bits & (ui::dirty::Colors | ui::dirty::Drawing)) window_->update();
    fw->syncing = false;
}

void FormBinding::Sync(ui::Control& c, uint32_t bits) {
    QWidget* w = WidgetOf(c);
    if (w == nullptr) return;
    syncing_ = true;
    if (bits & ui::dirty::Container) {
        w->setParent(ParentWidgetOf(c));
        bits |= ui::dirty::Visible;
    }
    if (bits & ui::dirty::Font) {
        w->setFont(ToQFont(c.GetFont()));
        if (auto* pw = dynamic_cast<PaintedWidget*>(w)) pw->FontChanged();
    }
    if (bits & ui::dirty::Geometry) SyncGeometry(c, w);
    if (bits & ui::dirty::Colors) SyncColors(c, w);
    if (bits & ui::dirty::Items) SyncItems(c, w);
    if (bits & ui::dirty::Text) SyncText(c, w);
    if (bits & (ui::dirty::Value | ui::dirty::Items | ui::dirty::Text)) SyncValue(c, w);
    if (bits & ui::dirty::Style) SyncStyle(c, w);
    if (bits & ui::dirty::Picture) SyncPicture(c, w);
    if (bits & ui::dirty::ToolTip) w->setToolTip(ToQString(c.ToolTipText()));
    if (bits & ui::dirty::Enabled) w->setEnabled(c.Enabled());
    if (bits & ui::dirty::Pointer) {
        if (c.MousePointer() == ui::pointer::Default)
            w->unsetCursor();
        else
            w->setCursor(CursorShapeOf(c.MousePointer()));
    }
    if (bits & ui::dirty::ZOrder) RaiseInLayer(c, w);
    if (bits & ui::dirty::Visible) w->setVisible(c.Visible());
    if (dynamic_cast<PaintedWidget*>(w) != nullptr &&
        (bits & (ui::dirty::Text | ui::dirty::Colors | ui::dirty::Style | ui::dirty::Font | ui::dirty::Drawing |
                 ui::dirty::Enabled | ui::dirty::Picture)))
        w->update();
    syncing_ = false;
}

void FormBinding::SyncGeometry(ui::Control& c, QWidget* w) {
    if (c.Kind() == ControlKind::Line) {
        auto& l = static_cast<ui::LineControl&>(c);
        int pw = std::max(1, l.BorderWidth());
        int x1 = ToPxX(c, l.X1()), x2 = ToPxX(c, l.X2()), y1 = ToPxY(c, l.Y1()), y2 = ToPxY(c, l.Y2());
        QRect r(QPoint(std::min(x1, x2) - pw, std::min(y1, y2) - pw),
                QPoint(std::max(x1, x2) + pw, std::max(y1, y2) + pw));
        static_cast<PaintedWidget*>(w)->lineOffset = QPointF(r.left(), r.top());
        w->setGeometry(r);
        w->update();
        return;
    }
    int x = ToPxX(c, c.Left()), y = ToPxY(c, c.Top());
    int r = ToPxX(c, c.Left() + c.Width()), b = ToPxY(c, c.Top() + c.Height());
    w->setGeometry(x, y, std::max(0, r - x), std::max(0, b - y));
}

void FormBinding::SyncColors(ui::Control& c, QWidget* w) {
    if (dynamic_cast<PaintedWidget*>(w) != nullptr) return;
    QPalette p = w->palette();
    QColor back = ToQColor(c.BackColor()), fore = ToQColor(c.ForeColor());
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::Button, back);
    p.setColor(QPalette::Text, fore);
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::ButtonText, fore);
    w->setPalette(p);
    w->setAutoFillBackground(c.Kind() == ControlKind::CheckBox || c.Kind() == ControlKind::OptionButton ||
                             c.Kind() == ControlKind::Frame);
}

void FormBinding::SyncText(ui::Control& c, QWidget* w) {
    QString t = ToQString(c.DisplayText());
    switch (c.Kind()) {
        case ControlKind::Label: static_cast<PaintedWidget*>(w)->SetText(ToDrawnText(c.DisplayText())); break;
        case ControlKind::TextBox:
            // A line's stand-ins are drawn as look-alikes and taken back from them as edited.
            if (auto* le = qobject_cast<QLineEdit*>(w)) {
                if (const QString drawn = ToDrawnText(c.DisplayText()); le->text() != drawn) le->setText(drawn);
            } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
                QString d = ToDisplayText(c.DisplayText());
                if (pe->toPlainText() != d) pe->setPlainText(d);
            }
            break;
        case ControlKind::ComboBox: {
            auto* cw = static_cast<QComboBox*>(w);
            if (cw->isEditable() && cw->currentText() != t) cw->setEditText(t);
            break;
        }
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::CommandButton: static_cast<QAbstractButton*>(w)->setText(t); break;
        case ControlKind::Frame: static_cast<QGroupBox*>(w)->setTitle(t); break;
        default: break;
    }
}

void FormBinding::SyncItems(ui::Control& c, QWidget* w) {
    if (c.Kind() != ControlKind::ListBox && c.Kind() != ControlKind::ComboBox) return;
    auto& lc = static_cast<ui::ListControl&>(c);
    QStringList items;
    items.reserve(lc.ListCount());
    // The lines of a list box are only drawn; a combo box's come back as its text.
    const bool list = c.Kind() == ControlKind::ListBox;
    for (const std::string& s : lc.Items()) items << (list ? ToDrawnText(s) : ToQString(s));
    if (auto* lw = qobject_cast<QListWidget*>(w)) {
        bool was = syncing_;
        syncing_ = true;
        lw->clear();
        lw->addItems(items);
        if (c.Kind() == ControlKind::ListBox && static_cast<ui::ListBox&>(c).CheckBoxes()) {
            auto& lb = static_cast<ui::ListBox&>(c);
            for (int i = 0; i < lw->count(); ++i) {
                QListWidgetItem* it = lw->item(i);
                it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                it->setCheckState(lb.Checked(i) ? Qt::Checked : Qt::Unchecked);
            }
        }
        syncing_ = was;
    } else if (auto* cw = qobject_cast<QComboBox*>(w)) {
        QString edit = cw->currentText();
        cw->clear();
        cw->addItems(items);
        if (cw->isEditable()) cw->setEditText(edit);
    }
}

void FormBinding::SyncValue(ui::Control& c, QWidget* w) {
    bool was = syncing_;
    syncing_ = true;
    switch (c.Kind()) {
        case ControlKind::TextBox: {
            auto& tb = static_cast<ui::TextBox&>(c);
            if (auto* le = qobject_cast<QLineEdit*>(w)) {
                int start = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
                int len = static_cast<int>(le->selectedText().size());
                if (start != tb.SelStart() || len != tb.SelLength()) {
                    if (tb.SelLength() > 0)
                        le->setSelection(tb.SelStart(), tb.SelLength());
                    else
                        le->setCursorPosition(tb.SelStart());
                }
            }
            break;
        }
        case ControlKind::ListBox: {
            auto& lb = static_cast<ui::ListBox&>(c);
            auto* lw = static_cast<QListWidget*>(w);
            for (int i = 0; i < lw->count(); ++i) {
                bool sel = lb.Selected(i);
                if (lw->item(i)->isSelected() != sel) lw->item(i)->setSelected(sel);
                const Qt::CheckState tick = lb.Checked(i) ? Qt::Checked : Qt::Unchecked;
                if (lb.CheckBoxes() && lw->item(i)->checkState() != tick) lw->item(i)->setCheckState(tick);
            }
            if (lw->currentRow() != lb.ListIndex()) {
                if (lb.ListIndex() < 0)
                    lw->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
                else
                    lw->setCurrentRow(lb.ListIndex(), lb.MultiSelect() == 0 ? QItemSelectionModel::ClearAndSelect
                                                                            : QItemSelectionModel::NoUpdate);
            }
            if (lw->verticalScrollBar()->value() != lb.TopIndex()) lw->verticalScrollBar()->setValue(lb.TopIndex());
            break;
        }
        case ControlKind::ComboBox: {
            auto& cb = static_cast<ui::ComboBox&>(c);
            auto* cw = static_cast<QComboBox*>(w);
            if (cw->currentIndex() != cb.ListIndex()) cw->setCurrentIndex(cb.ListIndex());
            if (cw->isEditable() && cw->currentText() != ToQString(cb.Text())) cw->setEditText(ToQString(cb.Text()));
            break;
        }
        case ControlKind::CheckBox: {
            auto* cw = static_cast<QCheckBox*>(w);
            int v = static_cast<ui::CheckBox&>(c).Value();
            cw->setTristate(v == 2);
            cw->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
            break;
        }
        case ControlKind::OptionButton:
            static_cast<QRadioButton*>(w)->setChecked(static_cast<ui::OptionButton&>(c).Value());
            break;
        case ControlKind::HScrollBar:
        case ControlKind::VScrollBar: {
            auto& sb = static_cast<ui::ScrollBar&>(c);
            auto* sw = static_cast<QScrollBar*>(w);
            sw->setRange(std::min(sb.Min(), sb.Max()), std::max(sb.Min(), sb.Max()));
            sw->setInvertedControls(sb.Min() > sb.Max());
            sw->setInvertedAppearance(sb.Min() > sb.Max());
            sw->setSingleStep(sb.SmallChange());
            sw->setPageStep(sb.LargeChange());
            if (sw->value() != sb.Value()) sw->setValue(sb.Value());
            break;
        }
        default: break;
    }
    syncing_ = was;
}

void FormBinding::SyncStyle(ui::Control& c, QWidget* w) {
    w->setAcceptDrops(c.OLEDropEnabled());
    switch (c.Kind()) {
        case ControlKind::TextBox: {
            auto& tb = static_cast<ui::TextBox&>(c);
            bool multi = qobject_cast<QPlainTextEdit*>(w) != nullptr;
            if (multi != tb.MultiLine()) {
                // Another kind of widget: replace it, keeping its place in the stacking order.
                QWidget* old = w;
                ControlDestroyed(c);
                QWidget* nw = CreateWidget(c);
                nw->stackUnder(old);
                Sync(c, ui::dirty::All & ~ui::dirty::Style);
                w = nw;
            }
            Qt::Alignment align = tb.Alignment() == ui::Alignment::Right    ? Qt::AlignRight
                                  : tb.Alignment() == ui::Alignment::Center ? Qt::AlignHCenter
                                                                            : Qt::AlignLeft;
            if (auto* le = qobject_cast<QLineEdit*>(w)) {
                le->setReadOnly(tb.Locked());
                le->setEchoMode(tb.PasswordChar().empty() ? QLineEdit::Normal : QLineEdit::Password);
                le->setFrame(tb.HasBorder());
                le->setAlignment(align | Qt::AlignVCenter);
            } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
                pe->setReadOnly(tb.Locked());
                pe->setFrameShape(tb.HasBorder() ? QFrame::StyledPanel : QFrame::NoFrame);
                pe->setLineWrapMode(tb.ScrollBars() & 1 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
                pe->setVerticalScrollBarPolicy(tb.ScrollBars() & 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
                pe->setHorizontalScrollBarPolicy(tb.ScrollBars() & 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            }
            break;
        }
        case ControlKind::ListBox: {
            int m = static_cast<ui::ListBox&>(c).MultiSelect();
            static_cast<QListWidget*>(w)->setSelectionMode(m == 0   ? QAbstractItemView::SingleSelection
                                                           : m == 1 ? QAbstractItemView::MultiSelection
                                                                    : QAbstractItemView::ExtendedSelection);
            break;
        }
        case ControlKind::ComboBox: {
            auto* cw = static_cast<QComboBox*>(w);
            bool editable = static_cast<ui::ComboBox&>(c).Style() != 2;
            if (cw->isEditable() != editable) {
                cw->setEditable(editable);
                if (editable) Watch(cw->lineEdit(), c);
            }
            break;
        }
        case ControlKind::CommandButton:
            static_cast<QPushButton*>(w)->setFlat(static_cast<ui::CommandButton&>(c).Flat());
            break;
        case ControlKind::Frame:
            static_cast<QGroupBox*>(w)->setFlat(static_cast<ui::Frame&>(c).BorderStyle() == 0);
            break;
        default: break;
    }
}

void FormBinding::SyncPicture(ui::Control& c, QWidget* w) {
    switch (c.Kind()) {
        case ControlKind::PictureBox:
            static_cast<PaintedWidget*>(w)->SetPicture(LoadPicture(static_cast<ui::PictureBox&>(c).Picture()));
            break;
        case ControlKind::Image:
            static_cast<PaintedWidget*>(w)->SetPicture(LoadPicture(static_cast<ui::Image&>(c).Picture()));
            break;
        case ControlKind::CommandButton: {
            QPixmap p = LoadPicture(static_cast<ui::CommandButton&>(c).Picture());
            static_cast<QPushButton*>(w)->setIcon(QIcon(p));
            static_cast<QPushButton*>(w)->setIconSize(p.size());
            break;
        }
        default: break;
    }
}

// ---------------------------------------------------------------- widgets -> model

bool FormBinding::eventFilter(QObject* watched, QEvent* event) {
    ui::Control* c = ControlOf(watched);
    if (c == nullptr) return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return MouseEvent(*c, w, event);
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return KeyEvent(*c, event);
        case QEvent::ContextMenu: {
            // The edit menu of a text box opens when the right button is let go, as on Windows,
            // so that a press the program takes for a drag (the requester editor's Shift+right
            // drag) is not cut short by a menu that grabs the mouse.
            auto* ce = static_cast<QContextMenuEvent*>(event);
            if (ce->reason() != QContextMenuEvent::Mouse || !(QGuiApplication::mouseButtons() & Qt::RightButton))
                return false;
            menuPending_ = w;
            menuPressedAt_ = ce->globalPos();
            return true;
        }
        case QEvent::FocusIn:
            if (c == &form_ || !c->CanFocus()) return false;
            if (tearingDown_ > 0 || Held()) {
                // Focus that moves away from a widget being torn down: the form may be halfway
                // destroyed, so its handlers learn of the move once the teardown is over, if
                // the form is still there. The same once a hold of the program is over.
                QPointer<QObject> target(watched);
                auto later = [this, target] {
                    if (detached_ || target == nullptr) return;
                    auto* tw = static_cast<QWidget*>(target.data());
                    ui::Control* now = ControlOf(tw);
                    if (now != nullptr && tw->hasFocus()) Guard([&] { form_.MoveFocus(now); });
                };
                if (tearingDown_ > 0)
                    QMetaObject::invokeMethod(this, later, Qt::QueuedConnection);
                else
                    WhenFree(this, later);
                return false;
            }
            Guard([&] { form_.MoveFocus(c); });
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* de = static_cast<QDropEvent*>(event);
            if (c->OLEDropEnabled()) {
                // Every drag that passes over the control, also one it will not take.
                QPoint p = de->position().toPoint();
                if (QWidget* cw = WidgetOf(*c); cw != nullptr && cw != w) p = w->mapTo(cw, p);
                const int state = event->type() == QEvent::DragEnter ? 0 : 2;
                Guard([&] { c->UserDragOver(p.x() * TppX(), p.y() * TppY(), state); });
            }
            if (!c->OLEDropEnabled() || !de->mimeData()->hasUrls()) return false;
            de->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(event);
            if (!c->OLEDropEnabled() || !de->mimeData()->hasUrls()) return false;
            ui::FileList files;
            for (const QUrl& u : de->mimeData()->urls())
                if (u.isLocalFile()) files.push_back(FromHostQPath(u.toLocalFile()));
            QPoint p = de->position().toPoint();
            if (QWidget* cw = WidgetOf(*c); cw != nullptr && cw != w) p = w->mapTo(cw, p);
            int button = ButtonsOf(de->buttons());
            int shift = ShiftStateOf(de->modifiers());
            de->acceptProposedAction();
            // Files dropped while the program is held are taken once it is free, by the
            // control under the drop if it is still there.
            QPointer<QObject> target(watched);
            WhenFree(this, [this, target, files, x = p.x() * TppX(), y = p.y() * TppY(), button, shift] {
                ui::Control* now = detached_ || target == nullptr ? nullptr : ControlOf(target.data());
                if (now != nullptr) now->UserDrop(files, x, y, button ? button : 1, shift);
            });
            return true;
        }
        case QEvent::Wheel: {
            if (!form_.MouseWheel || !(c == &form_ || IsGraphical(c->Kind()) || c->Kind() == ControlKind::ListBox))
                return false;
            bool up = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0;
            Guard([&] { form_.MouseWheel(up); });
            return true;
        }
        default: return false;
    }
}

bool FormBinding::MouseEvent(ui::Control& c, QWidget* w, QEvent* e) {
    auto* me = static_cast<QMouseEvent*>(e);
    QPoint p = me->position().toPoint();
    QWidget* cw = c.Kind() == ControlKind::Form ? window_ : WidgetOf(c);
    if (cw != nullptr && cw != w) p = w->mapTo(cw, p);
    double x = p.x() * TppX(), y = p.y() * TppY();
    int shift = ShiftStateOf(me->modifiers());
    bool painted = c.Kind() == ControlKind::Form || dynamic_cast<PaintedWidget*>(cw) != nullptr;
    // Qt takes a second press near the first for a double click, also on another control (the
    // row below, at the border of two rows); a double click belongs to one control, so there
    // the second press is a press of its own.
    QEvent::Type type = e->type();
    if (type == QEvent::MouseButtonDblClick && lastPressed_ != w) type = QEvent::MouseButtonPress;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) lastPressed_ = w;
    switch (type) {
        case QEvent::MouseButtonPress: {
            int b = ButtonOf(me->button());
            Guard([&] { c.UserMouseDown(b, shift, x, y); });
            break;
        }
        case QEvent::MouseButtonRelease: {
            int b = ButtonOf(me->button());
            Guard([&] { c.UserMouseUp(b, shift, x, y); });
            // A right click, not a drag, opens the edit menu it asked for at the press.
            if (me->button() == Qt::RightButton && menuPending_ == w) {
                menuPending_ = nullptr;
                const QPoint at = me->globalPosition().toPoint();
                if ((at - menuPressedAt_).manhattanLength() < QApplication::startDragDistance())
                    QCoreApplication::postEvent(w, new QContextMenuEvent(QContextMenuEvent::Mouse, w->mapFromGlobal(at), at));
            }
            // Graphical controls and forms click on the release inside them (a handler may have
            // unloaded the control meanwhile).
            if (painted && ControlOf(w) == &c && cw != nullptr && cw->rect().contains(p)) Guard([&] { c.UserClick(); });
            break;
        }
        case QEvent::MouseButtonDblClick:
            if (painted || c.Kind() == ControlKind::TextBox) Guard([&] { c.UserDblClick(); });
            break;
        case QEvent::MouseMove: {
            if (auto clip = ws_.Clip()) {
                QPoint g = QCursor::pos();
                QPoint k(std::clamp(g.x(), clip->Left, std::max(clip->Left, clip->Right - 1)),
                         std::clamp(g.y(), clip->Top, std::max(clip->Top, clip->Bottom - 1)));
                if (k != g) QCursor::setPos(k);
            }
            int b = ButtonsOf(me->buttons());
            Guard([&] { c.UserMouseMove(b, shift, x, y); });
            break;
        }
        default: break;
    }
    return false;
}

bool FormBinding::KeyEvent(ui::Control& c, QEvent* e) {
    auto* ke = static_cast<QKeyEvent*>(e);
    // A key the focused control leaves unused travels on to the window as the same event;
    // the form has seen it already (as its key preview or through the control).
    if (&c == &form_ && e == routedKey_.Event && ke->key() == routedKey_.Key &&
        ke->timestamp() == routedKey_.Time && e->type() == routedKey_.Type) {
        routedKey_ = {};
        return true;
    }
    const bool taken = RouteKeyEvent(c, e);
    // Recorded once the handlers have run: a handler that lets pending events run (a copy
    // walking a deep tree) routes the keys that come meanwhile, this one's release among
    // them, and a record made before would be theirs by now, so that this key reached the
    // window's handlers a second time and ran its command again.
    if (&c != &form_ && !taken) routedKey_ = {e, ke->key(), ke->timestamp(), e->type()};
    return taken;
}

bool FormBinding::RouteKeyEvent(ui::Control& c, QEvent* e) {
    auto* ke = static_cast<QKeyEvent*>(e);
    int shift = ShiftStateOf(ke->modifiers());
    // A shift key's own press counts it as held and its release as let go; window systems
    // differ in whether the event's modifiers already say so.
    const bool press = e->type() == QEvent::KeyPress;
    const int own = ke->key() == Qt::Key_Shift     ? ui::kShiftMask
                    : ke->key() == Qt::Key_Control ? ui::kCtrlMask
                    : ke->key() == Qt::Key_Alt     ? ui::kAltMask
                                                   : 0;
    shift = press ? (shift | own) : (shift & ~own);
    int k = VirtualKeyOf(ke->key(), ke->modifiers());
    if (k == ui::vk::Tab && !form_.KeyPreview()) return false;  // Qt moves the focus
    QObject* watched = c.Kind() == ControlKind::Form ? static_cast<QObject*>(window_) : WidgetOf(c);
    if (e->type() == QEvent::KeyRelease) {
        if (ke->isAutoRepeat()) return false;
        ws_.KeyState(k, false);
        if (k == 0) return false;
        bool pass = true;
        Guard([&] { pass = form_.RouteKeyUp(c, k, shift); });
        return !pass;
    }
    ws_.KeyState(k, true);
    if (k != 0) {
        bool pass = true;
        Guard([&] { pass = form_.RouteKeyDown(c, k, shift); });
        if (!pass || ControlOf(watched) != &c) return true;
    }
    QString text = ke->text();
    if (!text.isEmpty() && !(shift & ui::kAltMask)) {
        std::string utf8 = FromQString(text);
        size_t pos = 0;
        int ch = ui::DecodeUtf8(utf8, pos);
        if (ch == 127) ch = 0;  // Delete gives no character
        if (ch != 0) {
            int a = ch;
            bool pass = true;
            Guard([&] { pass = form_.RouteKeyPress(c, a); });
            if (!pass || ControlOf(watched) != &c) return true;
            if (a != ch) {
                // The handler typed another character.
                QString rep = ToQString(ui::EncodeUtf8(a));
                if (auto* le = qobject_cast<QLineEdit*>(WidgetOf(c)))
                    le->insert(rep);
                else if (auto* pe = qobject_cast<QPlainTextEdit*>(WidgetOf(c)))
                    pe->insertPlainText(rep);
                return true;
            }
        }
    }
    if (c.Kind() == ControlKind::CommandButton && k == ui::vk::Return) {
        Guard([&] { c.UserClick(); });
        return true;
    }
    // What handlers changed since the last pass of the event loop (a path box the click
    // before unlocked) must reach the widget before the widget takes this key: keys typed
    // right after a click come in the same pass, before the queued update.
    if (!queue_.empty()) Flush();
    return false;
}

}  // namespace zarvik::gui
