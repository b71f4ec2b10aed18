// One drawing of the application icon: the window icon the platform draws from its embedded copy
// of the SVG and the PNGs the build renders from resources/icons for the hicolor theme.
#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>

#include <string>

#include "platform/qt/theme.hpp"

namespace {

TEST(AppIcon, TheWindowIconIsTheInstalledDrawing) {
    QFile svg(QStringLiteral(LARKSPAN_SOURCE_DIR "/resources/icons/larkspan.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(svg.readAll()).trimmed(),
              QString::fromUtf8(larkspan::platform::detail::app_icon_svg()).trimmed());

    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage installed(QStringLiteral(LARKSPAN_BINARY_DIR "/resources/hicolor/%1x%1/apps/" LARKSPAN_APP_ID ".png")
                                   .arg(size));
        ASSERT_FALSE(installed.isNull());
        EXPECT_EQ(installed.size(), QSize(size, size));
        const QImage drawn = larkspan::platform::detail::app_icon().pixmap(size, size).toImage();
        ASSERT_EQ(drawn.size(), installed.size());
        // Both come from Qt's SVG renderer; allow for a different antialiasing path by sampling the
        // centre and a corner rather than comparing every pixel.
        for (const QPoint at : {QPoint(size / 2, size / 2), QPoint(0, 0), QPoint(size / 4, size * 3 / 4)}) {
            const QColor a = installed.pixelColor(at), b = drawn.pixelColor(at);
            EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) +
                          std::abs(a.alpha() - b.alpha()),
                      24)
                << at.x() << "," << at.y();
        }
    }
}

} // namespace
