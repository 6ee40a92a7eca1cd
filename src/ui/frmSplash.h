#pragma once

#include <QWidget>

class QLabel;

// The start-up window: product name, picture, version and the loading text (lblLoading) that the start-up
// and the first full refresh write to. No border buttons, not in the task bar, centred on the screen.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

    // Shows the window, the busy pointer over it, and lets pending events run so it is painted.
    void Load();
    // Closes the window and gives the normal pointer back.
    void Unload();

    void SetLoadingText(const QString& text);
    QString LoadingText() const;

signals:
    // The first activation: the owner runs its single-instance check here.
    void Activated();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_lblProduct;
    QLabel* m_picture;
    QLabel* m_lblVersion;
    QLabel* m_lblLoading;
    bool m_loaded = false;
    bool m_busyCursor = false;
    bool m_activatedOnce = false;
};
