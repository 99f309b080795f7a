#pragma once
// Saves the first window shown while it watches as a PNG, once it has been laid out: at the first
// turn of the event loop, or as it is hidden again when no loop ran in between (a modal window
// that closes at once without a display).
#include <QEvent>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QTextStream>
#include <QWidget>

namespace host {

class WindowPicture : public QObject {
public:
    explicit WindowPicture(QString path) : path_(std::move(path)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow() || saved_)
            return false;
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            window_ = widget;
            caption_ = widget->windowTitle();
            QMetaObject::invokeMethod(this, [this] { save(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Hide && widget == window_) {
            save();
        }
        return false;
    }

    void save()
    {
        if (saved_ || !window_)
            return;
        saved_ = window_->grab().save(path_, "PNG");
    }

    // The window's caption and the picture's path on `out`; false, said on `err`, when no picture
    // could be saved.
    bool report(QTextStream& out, QTextStream& err) const
    {
        if (!saved_) {
            err << "cannot save the picture " << path_ << "\n";
            return false;
        }
        out << "window: " << caption_ << "\n"
            << "screenshot: " << QFileInfo(path_).absoluteFilePath() << "\n";
        return true;
    }

    QWidget* window() const { return window_; }   // while it exists
    bool shown() const { return shown_; }
    QString caption() const { return caption_; }
    bool saved() const { return saved_; }

private:
    QString path_;
    QPointer<QWidget> window_;
    bool shown_ = false;
    QString caption_;
    bool saved_ = false;
};

} // namespace host
