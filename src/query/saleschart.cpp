#include "query/saleschart.h"

#include "common/error.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QImageWriter>
#include <QSaveFile>
#include <QValueAxis>

SalesChart::SalesChart(QWidget *parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->hide();
    chart()->setAnimationOptions(QChart::NoAnimation);
    setMinimumWidth(360);
}

void SalesChart::Clear()
{
    chart()->removeAllSeries();
    for (QAbstractAxis *axis : chart()->axes())
        chart()->removeAxis(axis);
    chart()->setTitle(QString());
}

bool SalesChart::isEmpty() const
{
    return chart()->series().isEmpty();
}

void SalesChart::ShowRanking(const QList<SalesRanking::Entry> &ranking, const QString &title)
{
    Clear();
    if (ranking.isEmpty())
        return;
    chart()->setTitle(title);
    auto *amounts = new QBarSet(QStringLiteral("金额"));
    QStringList names;
    double lowest = 0;
    // Horizontal bars are laid out from the bottom: the largest goes last so that it stands on top.
    for (auto it = ranking.crbegin(); it != ranking.crend(); ++it) {
        *amounts << it->amount;
        names << it->name;
        lowest = qMin(lowest, it->amount);
    }
    auto *series = new QHorizontalBarSeries;
    series->append(amounts);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    // Six digits by default, which turns a year's 4159250.37 into 4.15925e+06; amounts show as the grid shows them.
    series->setLabelsPrecision(15);
    chart()->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    categories->append(names);
    chart()->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    auto *values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f"));
    // Returns can make a total negative; otherwise the bars start at 0.
    values->setMin(lowest);
    chart()->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
    values->applyNiceNumbers();
}

void SalesChart::SaveAsPng(const QString &file)
{
    const auto fail = [&file](const QString &reason) {
        throw PelloraError(QStringLiteral("无法保存图片 %1：%2").arg(file, reason));
    };
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        fail(out.errorString());
    QImageWriter writer(&out, "png");
    if (!writer.write(grab().toImage()))
        fail(writer.errorString());
    if (!out.commit())
        fail(out.errorString());
}
