#pragma once

#include "GXStyle.h"

#include <QPushButton>
#include <QString>

/// A palette button: a preview of one library symbol with the code of its
/// feature class under it.
class VTStyleButton : public QPushButton
{
    Q_OBJECT

public:
    VTStyleButton(const QString& code, const VTObjects::GXRefPtr<VTObjects::GXStyle>& style, QWidget* parent);

    QString code() const;
    VTObjects::GXRefPtr<VTObjects::GXStyle> style() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Q_DISABLE_COPY(VTStyleButton)

    QString m_code;
    VTObjects::GXRefPtr<VTObjects::GXStyle> m_style;
};
