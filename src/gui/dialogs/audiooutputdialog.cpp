/*
 * Shows a device list and three latency presets, and reports the selection through choice. Each
 * list entry carries the device name as a byte key, and the empty key stands for the default
 * device. offer stores the devices, and showDevices rebuilds the list from those members; it ends
 * in showPresets, which recalculates the milliseconds for the selected device. The text setters
 * store their text and run the same rebuilding methods, so a language change keeps the selection.
 * The lines on scheduling and memory are composed separately by showRunning.
 */
#include "gui/dialogs/audiooutputdialog.h"

#include "audio/output/latencypresets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tafelton {

namespace {

// The order is shared by index with the radio buttons and m_presetNames; changing it in one place
// would pair names with the wrong figures.
constexpr LatencyPreset kPresets[3] = {LatencyPreset::Low, LatencyPreset::Normal, LatencyPreset::Safe};

// The audio a preset keeps queued. The default device is fed through the
// sound server, where a press is mixed into the queue at once; a listed
// device goes through PortAudio with a queue of its own size.
int queuedMs(LatencyPreset preset, bool defaultDevice)
{
    const LatencyFigures figures = defaultDevice ? serverLatency(preset) : deviceLatency(preset);
    // Rounded rather than cut off: 0.0296 seconds is 29.6 and shows as 30, where the cast alone
    // would give 29.
    return static_cast<int>(std::lround(figures.queuedSeconds * 1000));
}

// Kept as raw bytes, so that choice returns exactly the name that was offered, even if it is not
// valid UTF-8 and would be altered by a trip through QString.
QByteArray deviceKey(const std::string& name)
{
    return QByteArray::fromStdString(name);
}

}  // namespace

AudioOutputDialog::AudioOutputDialog(QWidget* parent)
    : ProgramDialog(parent, QSize(440, 190)),
      m_defaultDeviceText(QStringLiteral("Default device")),
      m_missingDeviceText(QStringLiteral("%1 (not found)")),
      m_presetNames{QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("Safe")},
      m_runningTexts{QStringLiteral("Real-time scheduling: granted directly (priority %1)."),
                     QStringLiteral("Real-time scheduling: granted through RealtimeKit (priority %1)."),
                     QStringLiteral("Real-time scheduling: not granted (%1)."),
                     QStringLiteral("Locked in memory: %1 of %2 MB; buffers left unlocked: %3.")}
{
    setObjectName(QStringLiteral("AudioOutputDialog"));
    setWindowTitle(QStringLiteral("Audio output"));

    DeviceLabel = new QLabel(QStringLiteral("&Device:"), this);
    DeviceLabel->setObjectName(QStringLiteral("DeviceLabel"));
    DeviceList = new QComboBox(this);
    DeviceList->setObjectName(QStringLiteral("DeviceList"));
    DeviceList->setEditable(false);
    // The list's width follows the minimum contents length set below and not its longest entry, so
    // a long device name cannot stretch the dialog.
    DeviceList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DeviceList->setMinimumContentsLength(30);
    DeviceLabel->setBuddy(DeviceList);

    LatencyLabel = new QLabel(QStringLiteral("&Latency:"), this);
    LatencyLabel->setObjectName(QStringLiteral("LatencyLabel"));
    m_presets = new QButtonGroup(this);
    auto* presetColumn = new QVBoxLayout;
    const char* names[3] = {"LatencyLow", "LatencyNormal", "LatencySafe"};
    QRadioButton** buttons[3] = {&LatencyLow, &LatencyNormal, &LatencySafe};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(this);
        button->setObjectName(QString::fromLatin1(names[i]));
        // The button's id is the preset's own value, which lets offer and choice convert between
        // the two without a table.
        m_presets->addButton(button, static_cast<int>(kPresets[i]));
        presetColumn->addWidget(button);
        *buttons[i] = button;
    }
    LatencyLabel->setBuddy(LatencyLow);
    RunningLabel = new QLabel(this);
    RunningLabel->setObjectName(QStringLiteral("RunningLabel"));
    RunningLabel->setWordWrap(true);
    // The reason is the system's text: shown as it came, never as markup.
    for (QLabel* label : {DeviceLabel, LatencyLabel, RunningLabel})
        label->setTextFormat(Qt::PlainText);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(DeviceLabel, 0, 0);
    grid->addWidget(DeviceList, 0, 1);
    grid->addWidget(LatencyLabel, 1, 0, Qt::AlignTop);
    grid->addLayout(presetColumn, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(OKButton);
    buttonRow->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(RunningLabel);
    layout->addStretch();
    layout->addLayout(buttonRow);

    // The figures belong to the device: they change with it.
    connect(DeviceList, &QComboBox::currentIndexChanged, this, &AudioOutputDialog::showPresets);
    // Comes after the radio buttons are created, since it also writes their texts. With no devices
    // offered yet, the list holds just the default entry.
    showDevices();
    LatencyNormal->setChecked(true);
}

// Marks the current device as missing if its name is not in the list. For example, with "HDMI" on
// offer and "USB" in use, the entries are the default, "HDMI" and "USB (not found)", and the last
// is selected. An empty name is the default device and never counts as missing.
void AudioOutputDialog::offer(const std::vector<OutputDevice>& devices, const OutputChoice& current)
{
    m_devices = devices;
    m_missingDevice.clear();
    if (!current.device.empty()) {
        const bool listed = std::any_of(m_devices.begin(), m_devices.end(),
                                        [&](const OutputDevice& d) { return d.name == current.device; });
        if (!listed)
            m_missingDevice = current.device;
    }
    showDevices();
    // showDevices has restored the dialog's earlier selection, so the choice in use is set
    // afterwards. The index is -1 for an unknown key, which becomes entry 0, the default.
    DeviceList->setCurrentIndex(std::max(0, DeviceList->findData(deviceKey(current.device))));
    if (QAbstractButton* preset = m_presets->button(static_cast<int>(current.latency)))
        preset->setChecked(true);
    else
        LatencyNormal->setChecked(true);
}

OutputChoice AudioOutputDialog::choice() const
{
    OutputChoice chosen;
    chosen.device = DeviceList->currentData().toByteArray().toStdString();
    // The id is -1 when no button is checked, so it is tested before the cast, with
    // kDefaultLatency as the fallback.
    const int preset = m_presets->checkedId();
    chosen.latency = isLatencyPreset(preset) ? static_cast<LatencyPreset>(preset) : kDefaultLatency;
    return chosen;
}

void AudioOutputDialog::showRunning(const RealtimeGrant& realtime, const LockedMemoryFigures& memory)
{
    // Both are kept so that a text set later can be filled in with the same figures again.
    m_realtime = realtime;
    m_memory = memory;
    showRunning();
}

void AudioOutputDialog::setRunningText(std::size_t which, const QString& text)
{
    // An index outside the four texts throws here instead of writing past the array.
    m_runningTexts.at(which) = text;
    showRunning();
}

// Builds up to two lines, one for scheduling and one for memory, always from the stored texts and
// figures. Scheduling that was not asked for adds no line, nor does a memory limit of zero.
void AudioOutputDialog::showRunning()
{
    const auto megabytes = [](std::size_t bytes) {
        // Counts 1048576 bytes to the megabyte with one decimal, so 1572864 bytes show as 1.5.
        return QString::number(static_cast<double>(bytes) / (1 << 20), 'f', 1);
    };
    QStringList lines;
    switch (m_realtime.way) {
    case RealtimeGrant::Way::NotAsked: break;
    case RealtimeGrant::Way::Direct: lines << m_runningTexts[0].arg(m_realtime.priority); break;
    case RealtimeGrant::Way::RealtimeKit: lines << m_runningTexts[1].arg(m_realtime.priority); break;
    case RealtimeGrant::Way::Refused: lines << m_runningTexts[2].arg(QString::fromStdString(m_realtime.reason)); break;
    }
    // One call fills all three markers in a single pass, so a value already inserted is not
    // searched for markers.
    if (m_memory.limitBytes > 0)
        lines << m_runningTexts[3].arg(megabytes(m_memory.lockedBytes), megabytes(m_memory.limitBytes),
                                       QString::number(m_memory.refusedBuffers));
    RunningLabel->setText(lines.join(QLatin1Char('\n')));
    // A hidden label takes no room in the layout.
    RunningLabel->setVisible(!lines.isEmpty());
}

void AudioOutputDialog::setDefaultDeviceText(const QString& text)
{
    m_defaultDeviceText = text;
    showDevices();
}

void AudioOutputDialog::setMissingDeviceText(const QString& text)
{
    m_missingDeviceText = text;
    showDevices();
}

void AudioOutputDialog::setPresetName(std::size_t preset, const QString& text)
{
    m_presetNames.at(preset) = text;
    showPresets();
}

// Rebuilds the list and keeps the selection by key, since positions may shift. A key that is gone
// falls back to the default entry.
void AudioOutputDialog::showDevices()
{
    const QByteArray selected = DeviceList->currentData().toByteArray();
    // Clearing and refilling would otherwise signal index changes and run showPresets on a
    // half-built list. The signals stay blocked to the end of the method, which is why showPresets
    // is called directly there.
    const QSignalBlocker quiet(DeviceList);
    DeviceList->clear();
    DeviceList->addItem(m_defaultDeviceText, QByteArray());
    // Device names are the sound system's: shown as they come, with the
    // sound system that offers them, since one card may be listed by more
    // than one.
    for (const OutputDevice& device : m_devices) {
        const QString name = QString::fromStdString(device.name);
        const QString shown =
            device.hostApi.empty() ? name : QStringLiteral("%1 (%2)").arg(name, QString::fromStdString(device.hostApi));
        // A choice holds only the name, so a name appears once, with the first sound system that
        // lists it: "Card" under ALSA and again under JACK gives the single entry "Card (ALSA)". A
        // nameless device is skipped, because its key equals the default entry's.
        if (DeviceList->findData(deviceKey(device.name)) < 0)
            DeviceList->addItem(shown, deviceKey(device.name));
    }
    // replace works in place, hence the copy, which keeps the marker in the stored text for the
    // next rebuild.
    if (!m_missingDevice.empty())
        DeviceList->addItem(
            QString(m_missingDeviceText).replace(QStringLiteral("%1"), QString::fromStdString(m_missingDevice)),
            deviceKey(m_missingDevice));
    DeviceList->setCurrentIndex(std::max(0, DeviceList->findData(selected)));
    showPresets();
}

void AudioOutputDialog::showPresets()
{
    const bool defaultDevice = DeviceList->currentData().toByteArray().isEmpty();
    QRadioButton* buttons[3] = {LatencyLow, LatencyNormal, LatencySafe};
    for (std::size_t i = 0; i < 3; ++i) {
        // Composed from the stored name, not the button's present text, so figures do not pile up:
        // "Low" with 20 ms gives "Low (20 ms)" at each call.
        buttons[i]->setText(
            QStringLiteral("%1 (%2 ms)").arg(m_presetNames[i], QString::number(queuedMs(kPresets[i], defaultDevice))));
    }
}

}  // namespace tafelton
