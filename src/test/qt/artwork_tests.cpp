// The GUI's compiled-in artwork: every resource name the GUI loads, the
// pictures' sizes, and the spinner playing.
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QMovie>
#include <QPixmap>
#include <QSignalSpy>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The icons, by the names the main window, its status bar, the transaction
// list, the RPC console, the pages and their forms load them by.
const char* const ICON_NAMES[] = {
    "add", "address-book", "connect_0", "connect_1", "connect_2", "connect_3", "connect_4",
    "debugwindow", "drmbg", "edit", "editcopy", "editpaste", "export", "filesave", "history", "key",
    "lock_closed", "lock_open", "norvane", "norvane_testnet", "options", "overview", "qrcode", "quit",
    "receiving_addresses", "remove", "send", "staking_off", "staking_on", "synced", "toolbar",
    "toolbar_testnet", "transaction_0", "transaction_1", "transaction_2", "transaction_3",
    "transaction_4", "transaction_5", "transaction_confirmed", "transaction_conflicted", "tx_inout",
    "tx_input", "tx_mined", "tx_output",
};

}  // namespace

// The resource's registration is declared at file scope, outside any
// namespace.
static void RegisterArtwork()
{
    Q_INIT_RESOURCE(quorvella);
}

namespace {

class ArtworkTest : public testing::Test
{
protected:
    void SetUp() override { RegisterArtwork(); }
};

}  // namespace

TEST_F(ArtworkTest, EveryIconLoadsByItsName)
{
    QSet<QString> named;
    for (const char* name : ICON_NAMES) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral(":/icons/") + name;
        named.insert(name);
        const QIcon icon(path);
        ASSERT_FALSE(icon.isNull());
        ASSERT_FALSE(icon.pixmap(16, 16).isNull());
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.hasAlphaChannel());
        // The overview's background is a faint picture; the others are
        // square icons, drawn rather than blank: some pixels are covered,
        // some are not.
        const bool background = QByteArray(name) == "drmbg";
        if (background)
            EXPECT_EQ(image.size(), QSize(320, 160));
        else
            EXPECT_EQ(image.width(), image.height());
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        const int threshold = background ? 16 : 128;
        int covered = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                covered += qAlpha(argb.pixel(x, y)) > threshold;
        EXPECT_GT(covered, argb.width() * argb.height() / 20);
        EXPECT_LT(covered, argb.width() * argb.height());
    }

    // Nothing else under ":/icons/", and the main window's spelling without
    // the slash finds the program's icon too.
    const QStringList present = QDir(":/icons").entryList(QDir::Files);
    EXPECT_EQ(QSet<QString>(present.begin(), present.end()), named);
    EXPECT_EQ(present.size(), 44);
    EXPECT_FALSE(QIcon(":icons/norvane").isNull());
    EXPECT_FALSE(QIcon(":icons/norvane_testnet").isNull());
}

TEST_F(ArtworkTest, SplashAndAboutImages)
{
    const QPixmap splash(":/images/splash");
    ASSERT_FALSE(splash.isNull());
    EXPECT_EQ(splash.size(), QSize(480, 300));
    // Dark under the start-up messages, which are written in gold.
    const QImage bottom = splash.toImage().copy(0, 270, 480, 30);
    EXPECT_LT(qGray(bottom.pixel(240, 15)), 100);

    const QPixmap about(":/images/about");
    ASSERT_FALSE(about.isNull());
    EXPECT_EQ(about.size(), QSize(200, 300));
}

TEST_F(ArtworkTest, SpinnerPlaysRound)
{
    QMovie movie(":/movies/update_spinner", "mng");
    ASSERT_TRUE(movie.isValid()) << "no MNG image reader (qt5-image-formats-plugins)";

    // One turn of frames, each drawn afresh: the dot at the top fades as
    // the head moves on, so the frames do not pile up on one another.
    std::vector<QImage> frames;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(movie.jumpToNextFrame()) << i;
        frames.push_back(movie.currentImage().convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_EQ(frames.front().size(), QSize(16, 16));
    EXPECT_GT(qAlpha(frames[0].pixel(8, 1)), 240);
    EXPECT_LT(qAlpha(frames[6].pixel(8, 1)), 120);
    EXPECT_EQ(qAlpha(frames[3].pixel(0, 0)), 0);
    EXPECT_NE(frames[0], frames[1]);

    // Played, it goes round and round.
    QMovie playing(":/movies/update_spinner", "mng");
    QSignalSpy changed(&playing, &QMovie::frameChanged);
    playing.start();
    QTest::qWait(2000);
    EXPECT_EQ(playing.state(), QMovie::Running);
    int wraps = 0;
    for (int i = 1; i < changed.count(); ++i)
        wraps += changed[i][0].toInt() < changed[i - 1][0].toInt();
    EXPECT_GT(changed.count(), 12);
    EXPECT_GE(wraps, 1);
}
