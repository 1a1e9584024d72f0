// One start of the configurator's main window, or of a bare Qt window of the same size and the
// same widgets, up to its first paint; then a moment at rest. Prints the peak memory and the
// widget counts for the startup benchmark script (scripts/bench-startup.py).
//
//   vellicor_startup_probe configurator EXE_DIR
//   vellicor_startup_probe bare BUTTONS LABELS CHECKBOXES OTHERS
#include "app/app_state.hpp"
#include "ui/main_window.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Quits the application a moment after the watched window's first paint.
class First_Paint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            std::printf("painted\n");
            std::fflush(stdout);
            QTimer::singleShot(300, qApp, &QCoreApplication::quit); // at rest
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool painted_ = false;
};

long Peak_Memory_Kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

struct Counts {
    int buttons = 0, labels = 0, check_boxes = 0, others = 0;
};

Counts Count_Widgets(QWidget& root) {
    Counts counts;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (qobject_cast<QPushButton*>(widget) != nullptr) {
            ++counts.buttons;
        } else if (qobject_cast<QLabel*>(widget) != nullptr) {
            ++counts.labels;
        } else if (qobject_cast<QCheckBox*>(widget) != nullptr) {
            ++counts.check_boxes;
        } else {
            ++counts.others;
        }
    }
    return counts;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        return 2;
    }
    const std::string mode = argv[1];
    QApplication application(argc, argv);
    First_Paint first_paint;
    std::unique_ptr<QWidget> window;
    vellicor::App_State state;
    if (mode == "configurator" && argc == 3) {
        auto main_window = std::make_unique<vellicor::TFVarirerazFirmWare>(state, argv[2]);
        main_window->Messages().setUnattended(true);
        window = std::move(main_window);
    } else if (mode == "bare" && argc == 6) {
        window = std::make_unique<QWidget>();
        window->setFixedSize(694, 484);
        const int buttons = std::atoi(argv[2]), labels = std::atoi(argv[3]),
                  check_boxes = std::atoi(argv[4]), others = std::atoi(argv[5]);
        for (int i = 0; i < buttons; ++i) {
            new QPushButton("Button", window.get()); // owned by the window
        }
        for (int i = 0; i < labels; ++i) {
            new QLabel("Label", window.get());
        }
        for (int i = 0; i < check_boxes; ++i) {
            new QCheckBox("Box", window.get());
        }
        for (int i = 0; i < others; ++i) {
            new QWidget(window.get());
        }
    } else {
        return 2;
    }
    window->installEventFilter(&first_paint);
    window->show();
    const int result = application.exec();
    const Counts counts = Count_Widgets(*window);
    std::printf("peak_kib %ld\nwidgets %d %d %d %d\n", Peak_Memory_Kib(), counts.buttons,
                counts.labels, counts.check_boxes, counts.others);
    return result;
}
