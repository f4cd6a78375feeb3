// The progress window's file-copy animation, drawn by our own painter: a sheet flies from one
// folder to the other in 35 frames.
#pragma once

#include <QTimer>
#include <QWidget>

namespace kv::pocksync {

class TCopyAnimation : public QWidget {
    Q_OBJECT

public:
    static constexpr int LastFrame = 34;

    explicit TCopyAnimation(QWidget* parent = nullptr);

    void Play();
    void Stop();
    bool Playing() const { return timer_.isActive(); }
    int Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int frame_ = 0;
};

} // namespace kv::pocksync
