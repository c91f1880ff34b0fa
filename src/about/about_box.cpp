#include "about/about_box.h"

#include "about/version_line.h"
#include "resources/picture_store.h"
#include "version.h"
#include "widgets/accessibility.h"
#include "widgets/dialog_look.h"
#include "widgets/title_bar_drag_filter.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace vekta {
namespace {

using namespace dialog_look;

// The disclaimer. Each item begins a line of its own; the lines are broken
// explicitly rather than padded with runs of spaces, because the width of a
// space depends on the font the platform substitutes.
QString disclaimerText() {
    return QStringList{
        QStringLiteral("VEKTA-Dezez"),          QStringLiteral("Bitte melden sie alle Bugs an:"),
        QString::fromUtf8(build::kAboutAuthor), QString::fromUtf8(build::kAboutContact),
        QString::fromUtf8(build::kAboutWeb),    QStringLiteral("FREEWARE!")}
        .join(QLatin1Char('\n'));
}

// The horizontal rule between description and disclaimer: two lines at the
// same height, in twips. The grey one is drawn over the wider white one, which
// shows as a white edge above it and at its left end.
struct RuleLine {
    double x1, x2, y;
    QColor colour;
    int width; // pixels, centred on y as a pen of that width would be
};
const RuleLine kRule[] = {
    {105, 4440, 3000, QColor(0xFF, 0xFF, 0xFF), 2}, // Line1(0)
    {120, 4470, 3000, QColor(0x80, 0x80, 0x80), 1}, // Line1(1)
};

QLabel* tealLabel(QWidget* parent, const QString& caption, double left, double top, double width,
                  double height, const TwipsPerPixel& factor) {
    auto* label = new QLabel(caption, parent);
    placeTwips(label, left, top, width, height, factor);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFont(defaultDialogFont(true));
    setColours(label, kTeal, kBlack);
    return label;
}

// Lets a wrapped label grow to show all its lines where the substituted font
// needs more of them than the design's font: downwards as far as bottomLimit,
// then upwards, but not above topLimit.
void fitLines(QLabel* label, int topLimit, int bottomLimit) {
    const int needed = label->heightForWidth(label->width());
    if (needed <= label->height())
        return;
    QRect r = label->geometry();
    r.setHeight(needed);
    if (r.bottom() > bottomLimit)
        r.moveBottom(bottomLimit);
    if (r.top() < topLimit)
        r.setTop(topLimit);
    label->setGeometry(r);
}

} // namespace

AboutBox::AboutBox(const ScreenMetrics& screens, const TwipsPerPixel& factor, const QWidget* owner)
    : factor_(factor) {
    makeBorderlessWindow(this, QString::fromUtf8("Über VEKTA-Dezez..."), 4680, 4350, factor);
    makeAccessibleDialog(this, QStringLiteral("VEKTA-Dezez Info"));
    createControls();
    fillControls();
    centreOverOwner(this, owner, screens);
}

void AboutBox::createControls() {
    const PictureStore& images = PictureStore::instance();
    titleButton_ = titleBarPicture(this, images.modeButton(0), 120, factor_);

    titleCaption_ = new QLabel(QStringLiteral("Info"), this);
    placeTwips(titleCaption_, 645, 120, 3375, 450, factor_);
    titleCaption_->setFont(designFont(QStringLiteral("Trek"), 18, true));
    titleCaption_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titleCaption_->setAutoFillBackground(true);
    setColours(titleCaption_, kBlack, QApplication::palette().color(QPalette::Button));

    titleEndCap_ = titleBarPicture(this, images.rightEndCap(), 4080, factor_);
    // The end caps are decoration: the title's text says what the bar is.
    hideFromAccessibleTree(titleButton_);
    hideFromAccessibleTree(titleEndCap_);

    title_ = tealLabel(this, QStringLiteral("VEKTA-Dezez"), 720, 840, 3885, 360, factor_);
    title_->setFont(designFont(QStringLiteral("Federation"), 12, true));
    version_ = tealLabel(this, QStringLiteral("Version"), 720, 1320, 3885, 225, factor_);
    description_ = tealLabel(
        this,
        QString::fromUtf8("Diese Uhr stellt wahlweise die Uhrzeit, das Datum oder die Sternzeit "
                          "dar. Sie verfügt ebenfalls über einen Alarm und über eine Art "
                          "'Standby-Modus'. Natürlich speichert sie ihre Position."),
        720, 1725, 3285, 1050, factor_);
    disclaimer_ = tealLabel(this, disclaimerText(), 255, 3240, 4305, 1065, factor_);
    const int rule = twipsToPixelsY(kRule[0].y, factor_);
    fitLines(description_, description_->y(), rule - 2);
    fitLines(disclaimer_, rule + 2, height() - 1);

    okButton_ = new QPushButton(QStringLiteral("&OK"), this);
    placeTwips(okButton_, 3360, 3240, 1140, 362, factor_);
    keepStandardColours(okButton_);
    // Neither default nor cancel button: Enter presses it only while it has
    // the focus, which it has when the box opens.
    okButton_->setAutoDefault(true);
    okButton_->raise();
    new FocusRing(this);
    okButton_->setFocus();
    connect(okButton_, &QPushButton::clicked, this, &QWidget::close);

    const std::pair<QWidget*, const char*> names[] = {
        {titleButton_, "Picture2"},     {titleCaption_, "Label1"}, {titleEndCap_, "Picture1"},
        {title_, "lblTitle"},           {version_, "lblVersion"},  {description_, "lblDescription"},
        {disclaimer_, "lblDisclaimer"}, {okButton_, "cmdOK"},
    };
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    titleBarDrag_ = new TitleBarDragFilter(this, {titleEndCap_, titleButton_, titleCaption_});
}

void AboutBox::fillControls() {
    setColours(titleCaption_, kBlack, kTitleBlue);
    version_->setText(QString::fromStdString(
        versionLine(build::kVersionMajor, build::kVersionMinor, build::kVersionRevision)));
}

void AboutBox::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    // The lines are filled in whole device pixels, every edge rounded the same
    // way: on a scaled screen the rule is the one of 100 % grown evenly, white
    // above grey at every scale, where pens would be centred on fractions of a
    // pixel and cover rows differently.
    const qreal scale = devicePixelRatioF();
    painter.scale(1 / scale, 1 / scale);
    const auto device = [scale](int pixels) { return int(std::floor(pixels * scale + 0.5)); };
    for (const RuleLine& line : kRule) {
        const int top = twipsToPixelsY(line.y, factor_) - line.width / 2;
        const int left = device(twipsToPixelsX(line.x1, factor_));
        const int right = device(twipsToPixelsX(line.x2, factor_));
        painter.fillRect(
            QRect(left, device(top), right - left, device(top + line.width) - device(top)),
            line.colour);
    }
}

} // namespace vekta
