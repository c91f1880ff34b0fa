#include "about/frm_about.h"

#include "about/version_line.h"
#include "options/dialog_look.h"
#include "options/title_bar_drag_filter.h"
#include "resources/images.h"
#include "version.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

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
// shows as a white edge along it.
struct RuleLine {
    double x1, x2, y;
    QColor colour;
    int width;
};
const RuleLine kRule[] = {
    {105, 4440, 3000, QColor(0xFF, 0xFF, 0xFF), 2}, // Line1(0)
    {120, 4470, 3000, QColor(0x80, 0x80, 0x80), 1}, // Line1(1)
};

QLabel* pictureBox(QWidget* parent, const QPixmap& picture, double left,
                   const TwipsPerPixel& factor) {
    auto* box = new QLabel(parent);
    placeTwips(box, left, 120, 450, 450, factor);
    box->setPixmap(picture);
    if (!picture.isNull())
        box->resize(picture.size());
    return box;
}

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

frmAbout::frmAbout(const ScreenMetrics& screens, const TwipsPerPixel& factor, const QWidget* owner)
    : factor_(factor) {
    makeBorderlessWindow(this, QString::fromUtf8("Über VEKTA-Dezez..."), 4680, 4350, factor);
    createControls();
    Form_Load();
    centreOverOwner(this, owner, screens);
}

void frmAbout::createControls() {
    const Images& images = Images::instance();
    Picture2 = pictureBox(this, images.lcBut(0), 120, factor_);

    Label1 = new QLabel(QStringLiteral("Info"), this);
    placeTwips(Label1, 645, 120, 3375, 450, factor_);
    Label1->setFont(designFont(QStringLiteral("Trek"), 18, true));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setAutoFillBackground(true);
    setColours(Label1, kBlack, QApplication::palette().color(QPalette::Button));

    Picture1 = pictureBox(this, images.rightEndCap(), 4080, factor_);

    lblTitle = tealLabel(this, QStringLiteral("VEKTA-Dezez"), 720, 840, 3885, 360, factor_);
    lblTitle->setFont(designFont(QStringLiteral("Federation"), 12, true));
    lblVersion = tealLabel(this, QStringLiteral("Version"), 720, 1320, 3885, 225, factor_);
    lblDescription = tealLabel(
        this,
        QString::fromUtf8("Diese Uhr stellt wahlweise die Uhrzeit, das Datum oder die Sternzeit "
                          "dar. Sie verfügt ebenfalls über einen Alarm und über eine Art "
                          "'Standby-Modus'. Natürlich speichert sie ihre Position."),
        720, 1725, 3285, 1050, factor_);
    lblDisclaimer = tealLabel(this, disclaimerText(), 255, 3240, 4305, 1065, factor_);
    const int rule = twipsToPixelsY(kRule[0].y, factor_);
    fitLines(lblDescription, lblDescription->y(), rule - 2);
    fitLines(lblDisclaimer, rule + 2, height() - 1);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    placeTwips(cmdOK, 3360, 3240, 1140, 362, factor_);
    keepStandardColours(cmdOK);
    // Neither default nor cancel button: Enter presses it only while it has
    // the focus, which it has when the box opens.
    cmdOK->setAutoDefault(true);
    cmdOK->raise();
    cmdOK->setFocus();
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);

    const std::pair<QWidget*, const char*> names[] = {
        {Picture2, "Picture2"},           {Label1, "Label1"},
        {Picture1, "Picture1"},           {lblTitle, "lblTitle"},
        {lblVersion, "lblVersion"},       {lblDescription, "lblDescription"},
        {lblDisclaimer, "lblDisclaimer"}, {cmdOK, "cmdOK"},
    };
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    titleBarDrag_ = new TitleBarDragFilter(this, {Picture1, Picture2, Label1});
}

void frmAbout::Form_Load() {
    setColours(Label1, kBlack, kTitleBlue);
    lblVersion->setText(QString::fromStdString(
        versionLine(build::kVersionMajor, build::kVersionMinor, build::kVersionRevision)));
}

void frmAbout::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    for (const RuleLine& line : kRule) {
        QPen pen(line.colour, line.width);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        const int y = twipsToPixelsY(line.y, factor_);
        painter.drawLine(twipsToPixelsX(line.x1, factor_), y, twipsToPixelsX(line.x2, factor_), y);
    }
}

} // namespace vekta
