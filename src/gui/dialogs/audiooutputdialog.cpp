/*
 * Lets the user pick an output device, a latency preset, a pre-listen device and a loudness
 * target, and reports how the output is running. offer() brings the device list that both combo
 * boxes are filled from, so it comes before offerPreListen(), which looks its device up in that
 * list. Each entry carries the device's name as its data, and choice() and preListenChoice() read
 * that data back, not the text shown. When a text changes, its setter rebuilds the part that uses
 * it, and rebuilding a list keeps the selection if its device is still there. The dialog applies
 * nothing itself.
 */
#include "gui/dialogs/audiooutputdialog.h"

#include "audio/output/latencypresets.h"
#include "audio/output/soundserver.h"
#include "models/loudness/evenloudness.h"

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

// The order is shared: index 0, 1 and 2 mean the same preset here, in m_presetNames and in the
// button arrays of the constructor and showPresets(). Change one and the others must follow.
constexpr LatencyPreset kPresets[3] = {LatencyPreset::Low, LatencyPreset::Normal, LatencyPreset::Safe};

// The audio a preset keeps queued. The default device (and a sink of the
// server) is fed through the sound server, where a press is mixed into the
// queue at once; a listed device goes through PortAudio with a queue of its
// own size.
int queuedMs(LatencyPreset preset, bool defaultDevice)
{
    const LatencyFigures figures = defaultDevice ? serverLatency(preset) : deviceLatency(preset);
    // Rounded to the nearest millisecond, not cut off: 0.0426 s gives 43, where a plain cast would
    // give 42.
    return static_cast<int>(std::lround(figures.queuedSeconds * 1000));
}

// The name goes into the entry's data as its raw bytes, with no text conversion, so it comes back
// unchanged in choice() and findData() can compare it exactly.
QByteArray deviceKey(const std::string& name)
{
    return QByteArray::fromStdString(name);
}

}  // namespace

// The texts set here stand until the property setters replace them. All of them are in place
// before the body runs, since showDevices() at its end already uses them.
AudioOutputDialog::AudioOutputDialog(QWidget* parent)
    : ProgramDialog(parent, QSize(440, 220)),
      m_defaultDeviceText(QStringLiteral("Default device")),
      m_missingDeviceText(QStringLiteral("%1 (not found)")),
      m_preListenOffText(QStringLiteral("Off")),
      m_presetNames{QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("Safe")},
      m_runningTexts{QStringLiteral("Real-time scheduling: granted directly (priority %1)."),
                     QStringLiteral("Real-time scheduling: granted through RealtimeKit (priority %1)."),
                     QStringLiteral("Real-time scheduling: not granted (%1)."),
                     QStringLiteral("Locked in memory: %1 of %2 MB; buffers left unlocked: %3.")}
{
    setObjectName(QStringLiteral("AudioOutputDialog"));
    setWindowTitle(QStringLiteral("Audio output"));

    m_deviceLabel = new QLabel(QStringLiteral("&Device:"), this);
    m_deviceLabel->setObjectName(QStringLiteral("DeviceLabel"));
    m_deviceList = new QComboBox(this);
    m_deviceList->setObjectName(QStringLiteral("DeviceList"));
    m_deviceList->setEditable(false);
    // Keeps a long device name from widening the dialog: the box is sized for 30 characters,
    // whatever its entries hold.
    m_deviceList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_deviceList->setMinimumContentsLength(30);
    m_deviceLabel->setBuddy(m_deviceList);

    m_preListenLabel = new QLabel(QStringLiteral("&Pre-listen:"), this);
    m_preListenLabel->setObjectName(QStringLiteral("PreListenLabel"));
    m_preListenList = new QComboBox(this);
    m_preListenList->setObjectName(QStringLiteral("PreListenDeviceList"));
    m_preListenList->setEditable(false);
    m_preListenList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_preListenList->setMinimumContentsLength(30);
    m_preListenLabel->setBuddy(m_preListenList);

    m_latencyLabel = new QLabel(QStringLiteral("&Latency:"), this);
    m_latencyLabel->setObjectName(QStringLiteral("LatencyLabel"));
    m_presets = new QButtonGroup(this);
    auto* presetColumn = new QVBoxLayout;
    const char* names[3] = {"LatencyLow", "LatencyNormal", "LatencySafe"};
    QRadioButton** buttons[3] = {&m_latencyLow, &m_latencyNormal, &m_latencySafe};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(this);
        button->setObjectName(QString::fromLatin1(names[i]));
        // The button's id is the preset's own enum value, not its index. offer() finds the button
        // by that id, and choice() turns the checked id back into a preset.
        m_presets->addButton(button, static_cast<int>(kPresets[i]));
        presetColumn->addWidget(button);
        *buttons[i] = button;
    }
    m_latencyLabel->setBuddy(m_latencyLow);
    m_loudnessTargetLabel = new QLabel(QStringLiteral("Even loudness &target (LUFS):"), this);
    m_loudnessTargetLabel->setObjectName(QStringLiteral("LoudnessTargetLabel"));
    m_loudnessTargetList = new QComboBox(this);
    m_loudnessTargetList->setObjectName(QStringLiteral("LoudnessTargetList"));
    // Figures, the same in every language (with a true minus sign).
    for (const int lufs : EvenLoudness::kTargets)
        m_loudnessTargetList->addItem(QStringLiteral("\u2212%1").arg(-lufs), lufs);
    m_loudnessTargetLabel->setBuddy(m_loudnessTargetList);
    m_runningLabel = new QLabel(this);
    m_runningLabel->setObjectName(QStringLiteral("RunningLabel"));
    m_runningLabel->setWordWrap(true);
    // The reason is the system's text: shown as it came, never as markup.
    for (QLabel* label : {m_deviceLabel, m_preListenLabel, m_latencyLabel, m_loudnessTargetLabel, m_runningLabel})
        label->setTextFormat(Qt::PlainText);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(m_deviceLabel, 0, 0);
    grid->addWidget(m_deviceList, 0, 1);
    grid->addWidget(m_latencyLabel, 1, 0, Qt::AlignTop);
    grid->addLayout(presetColumn, 1, 1);
    grid->addWidget(m_preListenLabel, 2, 0);
    grid->addWidget(m_preListenList, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_okButton);
    buttonRow->addWidget(m_cancelButton);
    // A row of its own: its label is long in some languages, and the
    // device list keeps the width beside the short labels above.
    auto* loudnessRow = new QHBoxLayout;
    loudnessRow->addWidget(m_loudnessTargetLabel);
    loudnessRow->addWidget(m_loudnessTargetList);
    loudnessRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(loudnessRow);
    layout->addWidget(m_runningLabel);
    layout->addStretch();
    layout->addLayout(buttonRow);

    // The figures belong to the device: they change with it.
    connect(m_deviceList, &QComboBox::currentIndexChanged, this, &AudioOutputDialog::showPresets);
    // The first fill, with no devices yet: it gives the lists their fixed entries and the preset
    // buttons their texts, so the dialog is complete even before offer() is called.
    showDevices();
    showPreListenDevices();
    m_latencyNormal->setChecked(true);
    offerLoudnessTarget(EvenLoudness::kDefaultTarget);
}

void AudioOutputDialog::offerLoudnessTarget(int lufs)
{
    // A target that the list doesn't hold gives -1, and the default target is selected in its
    // place.
    const int index = m_loudnessTargetList->findData(lufs);
    m_loudnessTargetList->setCurrentIndex(index >= 0 ? index
                                                     : m_loudnessTargetList->findData(EvenLoudness::kDefaultTarget));
}

int AudioOutputDialog::loudnessTarget() const
{
    return m_loudnessTargetList->currentData().toInt();
}

void AudioOutputDialog::offer(const std::vector<OutputDevice>& devices, const OutputChoice& current)
{
    m_devices = devices;
    // Forgotten first, so that a device missing last time isn't offered again once it is back or
    // no longer in use. An empty name is the default device, which has its own entry and can't be
    // missing.
    m_missingDevice.clear();
    if (!current.device.empty()) {
        const bool listed = std::any_of(m_devices.begin(), m_devices.end(),
                                        [&](const OutputDevice& d) { return d.name == current.device; });
        if (!listed)
            m_missingDevice = current.device;
    }
    showDevices();
    showPreListenDevices();
    // showDevices() has kept the earlier selection; this moves it to the device in use. If that
    // changes the index, the signal refreshes the presets' figures, and if not, showDevices() has
    // just done so.
    m_deviceList->setCurrentIndex(std::max(0, m_deviceList->findData(deviceKey(current.device))));
    // button() returns null for an id that no button has, so a preset value unknown to the dialog
    // falls back to Normal.
    if (QAbstractButton* preset = m_presets->button(static_cast<int>(current.latency)))
        preset->setChecked(true);
    else
        m_latencyNormal->setChecked(true);
}

// Three cases: no value is Off, an empty string is the default device, and other text names a
// device. A value never ends up as Off, because the lower bound of 1 turns a failed lookup into
// the default device.
void AudioOutputDialog::offerPreListen(const std::optional<std::string>& current)
{
    m_missingPreListenDevice.clear();
    if (current && !current->empty()) {
        const bool listed =
            std::any_of(m_devices.begin(), m_devices.end(), [&](const OutputDevice& d) { return d.name == *current; });
        if (!listed)
            m_missingPreListenDevice = *current;
    }
    showPreListenDevices();
    // Entry 0 is Off, entry 1 the default device.
    m_preListenList->setCurrentIndex(current ? std::max(1, m_preListenList->findData(deviceKey(*current))) : 0);
}

std::optional<std::string> AudioOutputDialog::preListenChoice() const
{
    // Validity tells Off from the default device: Off has no data, while the default device has an
    // empty byte array, which comes back as an empty string.
    const QVariant data = m_preListenList->currentData();
    if (!data.isValid())
        return std::nullopt;
    return data.toByteArray().toStdString();
}

void AudioOutputDialog::setPreListenOffText(const QString& text)
{
    m_preListenOffText = text;
    showPreListenDevices();
}

void AudioOutputDialog::showPreListenDevices()
{
    // Index and data are taken before clear() wipes them. An index of -1 means the list was still
    // empty, so Off is selected. A device that is no longer listed also falls to Off here, until
    // offerPreListen() selects it again as a missing one.
    const int selected = m_preListenList->currentIndex();
    const QVariant data = m_preListenList->currentData();
    const QSignalBlocker quiet(m_preListenList);
    m_preListenList->clear();
    // Off carries no data at all; the default device an empty name.
    m_preListenList->addItem(m_preListenOffText);
    fillDevices(m_preListenList, m_missingPreListenDevice);
    const int again = data.isValid() ? m_preListenList->findData(data) : 0;
    m_preListenList->setCurrentIndex(selected < 0 ? 0 : std::max(0, again));
}

OutputChoice AudioOutputDialog::choice() const
{
    OutputChoice chosen;
    chosen.device = m_deviceList->currentData().toByteArray().toStdString();
    const int preset = m_presets->checkedId();
    // checkedId() is -1 when no button is checked, so the id is tested before the cast and the
    // default latency steps in.
    chosen.latency = isLatencyPreset(preset) ? static_cast<LatencyPreset>(preset) : kDefaultLatency;
    return chosen;
}

void AudioOutputDialog::showRunning(const RealtimeGrant& realtime, const LockedMemoryFigures& memory)
{
    // Kept so that setRunningText() can build the same report again in new words.
    m_realtime = realtime;
    m_memory = memory;
    showRunning();
}

void AudioOutputDialog::setRunningText(std::size_t which, const QString& text)
{
    // at() throws for an index out of range, where the plain subscript would write past the array.
    m_runningTexts.at(which) = text;
    showRunning();
}

void AudioOutputDialog::showRunning()
{
    const auto megabytes = [](std::size_t bytes) {
        // One decimal, in units of 2^20 bytes: 1572864 bytes are shown as 1.5.
        return QString::number(static_cast<double>(bytes) / (1 << 20), 'f', 1);
    };
    QStringList lines;
    // At most one line on scheduling, and none if real time wasn't asked for. The memory line is
    // added only when there is a limit above zero.
    switch (m_realtime.way) {
    case RealtimeGrant::Way::NotAsked: break;
    case RealtimeGrant::Way::Direct: lines << m_runningTexts[0].arg(m_realtime.priority); break;
    case RealtimeGrant::Way::RealtimeKit: lines << m_runningTexts[1].arg(m_realtime.priority); break;
    case RealtimeGrant::Way::Refused: lines << m_runningTexts[2].arg(QString::fromStdString(m_realtime.reason)); break;
    }
    if (m_memory.limitBytes > 0)
        lines << m_runningTexts[3].arg(megabytes(m_memory.lockedBytes), megabytes(m_memory.limitBytes),
                                       QString::number(m_memory.refusedBuffers));
    m_runningLabel->setText(lines.join(QLatin1Char('\n')));
    // Without a line to show, the label is hidden and the layout gives it no room.
    m_runningLabel->setVisible(!lines.isEmpty());
}

void AudioOutputDialog::setDefaultDeviceText(const QString& text)
{
    m_defaultDeviceText = text;
    showDevices();
    showPreListenDevices();
}

void AudioOutputDialog::setMissingDeviceText(const QString& text)
{
    m_missingDeviceText = text;
    showDevices();
    showPreListenDevices();
}

void AudioOutputDialog::setPresetName(std::size_t preset, const QString& text)
{
    m_presetNames.at(preset) = text;
    showPresets();
}

void AudioOutputDialog::showDevices()
{
    // Remembered by name, because the position of a device may differ after the rebuild. On the
    // first fill there is no data, which reads as an empty name and so selects the default device.
    const QByteArray selected = m_deviceList->currentData().toByteArray();
    // Clearing and filling would each change the current index and run showPresets() on a
    // half-filled list. With the signals blocked it has to be called by hand at the end.
    const QSignalBlocker quiet(m_deviceList);
    m_deviceList->clear();
    fillDevices(m_deviceList, m_missingDevice);
    m_deviceList->setCurrentIndex(std::max(0, m_deviceList->findData(selected)));
    showPresets();
}

void AudioOutputDialog::fillDevices(QComboBox* list, const std::string& missing) const
{
    // The data is empty but present. Leaving it out would make this entry look like Off to
    // preListenChoice().
    list->addItem(m_defaultDeviceText, QByteArray());
    // Device names are the sound system's: shown as they come, with the
    // sound system that offers them, since one card may be listed by more
    // than one.
    for (const OutputDevice& device : m_devices) {
        const QString name = QString::fromStdString(device.description.empty() ? device.name : device.description);
        const QString shown =
            device.hostApi.empty() ? name : QStringLiteral("%1 (%2)").arg(name, QString::fromStdString(device.hostApi));
        // A name is listed once, and the first device that has it wins: findData() could never
        // select a second entry with the same key. A device with an empty name is skipped too, as
        // it matches the default entry.
        if (list->findData(deviceKey(device.name)) < 0)
            list->addItem(shown, deviceKey(device.name));
    }
    if (!missing.empty()) {
        // For a sink of the sound server, the sink's own name is shown, while the entry's data
        // keeps the full stored name, so that OK hands back what was configured.
        const QString name = QString::fromStdString(serverSinkOf(missing).value_or(missing));
        // replace() works in place, hence the copy, which leaves the template whole for the next
        // rebuild. A translation without the marker is shown as it is.
        list->addItem(QString(m_missingDeviceText).replace(QStringLiteral("%1"), name), deviceKey(missing));
    }
}

void AudioOutputDialog::showPresets()
{
    // A sink of the sound server is fed as the default device is.
    const std::string device = m_deviceList->currentData().toByteArray().toStdString();
    const bool defaultDevice = device.empty() || serverSinkOf(device).has_value();
    QRadioButton* buttons[3] = {m_latencyLow, m_latencyNormal, m_latencySafe};
    // A queue of 0.0213 s on the first preset reads "Low (21 ms)" with the built-in name. The
    // figures are worked out afresh on each call, as they depend on the selected device.
    for (std::size_t i = 0; i < 3; ++i) {
        buttons[i]->setText(
            QStringLiteral("%1 (%2 ms)").arg(m_presetNames[i], QString::number(queuedMs(kPresets[i], defaultDevice))));
    }
}

}  // namespace tafelton
