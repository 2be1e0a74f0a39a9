// The network's picture: a layout that stays put from run to run, elements
// that a click on their drawing picks, and pictures written as every file is.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "chart/network_layout.h"
#include "chart/network_picture.h"
#include "core/exception.h"
#include "model/network.h"
#include "tests/ui/ui_test_main.h"

using namespace velmira;

namespace {

// Every node of the built-in network and every link its matrix lists, valued
// by their place in the list, nodes 0 and 8 single points of failure.
std::vector<PictureElement> BuiltInElements()
{
    const NetworkDescription network = DefaultNetwork();
    std::vector<PictureElement> elements;
    for (int32_t n = 0; n < kNodeCount; ++n) elements.push_back({ElementKind::Node, n, 0, double(n), n == 0 || n == 8});
    for (int32_t a = 0; a < kNodeCount; ++a)
        for (int32_t b = 0; b < a; ++b)
            if (network.connectivity[a][b] == 1)
                elements.push_back({ElementKind::Link, a, b, double(elements.size()), false});
    return elements;
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

class NetworkPictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { velmira_test::QuietOffscreenNotes(); }

    // The same network always gets the same layout, inside the unit square,
    // no two nodes on one spot.
    void layoutIsStableAndSpread()
    {
        const NetworkLayout first = LayoutNetwork(DefaultNetwork());
        const NetworkLayout again = LayoutNetwork(DefaultNetwork());
        for (int32_t n = 0; n < kNodeCount; ++n) {
            QCOMPARE(again[n].x, first[n].x);
            QCOMPARE(again[n].y, first[n].y);
            QVERIFY(first[n].x >= -1e-12 && first[n].x <= 1 + 1e-12);
            QVERIFY(first[n].y >= -1e-12 && first[n].y <= 1 + 1e-12);
            for (int32_t m = 0; m < n; ++m)
                QVERIFY2(std::hypot(first[n].x - first[m].x, first[n].y - first[m].y) > 0.05,
                         qPrintable(QString("nodes %1 and %2 overlap").arg(n).arg(m)));
        }
        // A network without links still has every node in its own place.
        NetworkDescription bare = DefaultNetwork();
        for (auto& row : bare.connectivity)
            for (int32_t& entry : row) entry = 0;
        const NetworkLayout apart = LayoutNetwork(bare);
        for (int32_t n = 1; n < kNodeCount; ++n)
            QVERIFY(std::hypot(apart[n].x - apart[0].x, apart[n].y - apart[0].y) > 0.05);
    }

    // A click on an element's drawing picks that element, and says so.
    void clickingAnElementPicksIt()
    {
        NetworkPicture picture;
        picture.resize(480, 400);
        picture.SetNetwork(DefaultNetwork(), 0, 8);
        const std::vector<PictureElement> elements = BuiltInElements();
        picture.SetElements(elements, "I_B");
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        QSignalSpy clicked(&picture, &NetworkPicture::ElementClicked);
        for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
            const QPointF centre = picture.CentreOf(i, picture.size());
            if (elements[i].kind == ElementKind::Link && picture.ElementAt(centre) != i) continue;  // a node on it
            QTest::mouseClick(&picture, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
            QCOMPARE(picture.Selected(), i);
            QCOMPARE(clicked.takeLast().at(0).toInt(), i);
        }
        QTest::mouseClick(&picture, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCOMPARE(picture.Selected(), -1);
    }

    // Drawn, the scale runs from pale to dark: the highest-valued node is
    // darker than the lowest.
    void coloursFollowTheMeasure()
    {
        NetworkPicture picture;
        picture.SetNetwork(DefaultNetwork(), 0, 8);
        picture.SetElements(BuiltInElements(), "I_B");
        QImage image(480, 400, QImage::Format_ARGB32);
        QPainter painter(&image);
        picture.Render(painter, QRectF(0, 0, 480, 400));
        painter.end();
        const QColor least = image.pixelColor((picture.CentreOf(1, QSizeF(480, 400)) + QPointF(6, 6)).toPoint());
        const QColor most = image.pixelColor((picture.CentreOf(9, QSizeF(480, 400)) + QPointF(6, 6)).toPoint());
        QVERIFY2(most.lightnessF() < least.lightnessF(),
                 qPrintable(QString("%1 against %2").arg(most.name(), least.name())));
    }

    // Each format, and through a symbolic link that stays one.
    void exportWritesEachFormatThroughTheOneWriter()
    {
        NetworkPicture picture;
        picture.SetNetwork(DefaultNetwork(), 0, 8);
        picture.SetElements(BuiltInElements(), "I_B");
        const std::string folder = QDir::tempPath().toStdString() + "/velmira_picture_" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        const struct {
            const char* name;
            const char* start;
        } formats[] = {{"net.png", "\x89PNG"}, {"net.svg", "<?xml"}, {"net.pdf", "%PDF-"}};
        for (const auto& format : formats) {
            const std::string path = folder + "/" + format.name;
            picture.Export(QString::fromStdString(path), QSize(400, 300));
            QVERIFY2(Contents(path).rfind(format.start, 0) == 0, format.name);
        }
        QCOMPARE(QImage(QString::fromStdString(folder + "/net.png")).size(), QSize(800, 600));
        QCOMPARE(symlink("net.png", (folder + "/link.png").c_str()), 0);
        picture.Export(QString::fromStdString(folder + "/link.png"), QSize(200, 150));
        QVERIFY(std::filesystem::is_symlink(folder + "/link.png"));
        QCOMPARE(QImage(QString::fromStdString(folder + "/net.png")).size(), QSize(400, 300));
        QVERIFY_THROWS_EXCEPTION(Exception, picture.Export(QString::fromStdString(folder + "/net.gif"), QSize(10, 10)));
        std::filesystem::remove_all(folder);
    }
};

VELMIRA_UI_TEST_MAIN(NetworkPictureTest)
#include "network_picture_test.moc"
