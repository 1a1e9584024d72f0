#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace vellicor {

// The About box: the program's name, codes and version, which no language changes, the maker's
// logo and web address (both open the home page).
class TFAbout : public QDialog {
    Q_OBJECT
public:
    // `open_url` opens a page in the system's browser.
    explicit TFAbout(std::function<void(const QUrl&)> open_url, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Open_Home_Page();

    std::function<void(const QUrl&)> open_url_;
    QLabel* Image2;
    QLabel* Label4;
    QPushButton* LbButton1;
};

} // namespace vellicor
