#pragma once

#include "audio/common/audiotypes.h"
#include "audio/common/lockedmemory.h"
#include "audio/common/realtimegrant.h"
#include "audio/output/portaudiooutput.h"
#include "gui/base/programdialog.h"

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tafelton {

// Chooses the sound output: the system's default device or one of the
// devices the sound system lists, and one of three latency presets, each
// shown with the audio it keeps queued; the pre-listen output, Off or one
// of the same devices; and the even loudness target. Nothing changes until
// its caller takes the choice after OK.
class AudioOutputDialog : public ProgramDialog {
    Q_OBJECT
    // Texts that are no widget's own: the first entry of the device list,
    // the entry of a chosen device that is not there ("%1" takes its name),
    // and the presets' names, which the dialog completes with their figures.
    Q_PROPERTY(QString defaultDeviceText READ defaultDeviceText WRITE setDefaultDeviceText)
    Q_PROPERTY(QString missingDeviceText READ missingDeviceText WRITE setMissingDeviceText)
    Q_PROPERTY(QString lowLatencyText READ lowLatencyText WRITE setLowLatencyText)
    Q_PROPERTY(QString normalLatencyText READ normalLatencyText WRITE setNormalLatencyText)
    Q_PROPERTY(QString safeLatencyText READ safeLatencyText WRITE setSafeLatencyText)
    // How the output thread is scheduled and what is locked in memory: one
    // text per way real time was or was not granted ("%1" its priority, or
    // the reason), and the locked memory ("%1" and "%2" MB, "%3" buffers).
    Q_PROPERTY(QString realtimeDirectText READ realtimeDirectText WRITE setRealtimeDirectText)
    Q_PROPERTY(QString realtimeKitText READ realtimeKitText WRITE setRealtimeKitText)
    Q_PROPERTY(QString realtimeRefusedText READ realtimeRefusedText WRITE setRealtimeRefusedText)
    Q_PROPERTY(QString lockedMemoryText READ lockedMemoryText WRITE setLockedMemoryText)
    // The first entry of the pre-listen device list: no pre-listen output.
    Q_PROPERTY(QString preListenOffText READ preListenOffText WRITE setPreListenOffText)

public:
    explicit AudioOutputDialog(QWidget* parent = nullptr);

    // Before each showing: the devices on offer and the choice in use. A
    // chosen device that is not among them stays chosen, marked as not
    // there, so that OK never moves playback to another device unasked.
    void offer(const std::vector<OutputDevice>& devices, const OutputChoice& current);
    // What the dialog shows chosen.
    OutputChoice choice() const;
    // The pre-listen output: the same devices (offer() gives them) or Off.
    // Call after offer(). A chosen device that is not there stays chosen,
    // as the main one does.
    void offerPreListen(const std::optional<std::string>& current);
    // None: Off.
    std::optional<std::string> preListenChoice() const;
    // Before each showing: how the output runs now (shown, not chosen).
    void showRunning(const RealtimeGrant& realtime, const LockedMemoryFigures& memory);
    // Before each showing: the even loudness target in use (LUFS), one of
    // those the list offers; and the one shown chosen.
    void offerLoudnessTarget(int lufs);
    int loudnessTarget() const;

    QString defaultDeviceText() const { return m_defaultDeviceText; }
    void setDefaultDeviceText(const QString& text);
    QString missingDeviceText() const { return m_missingDeviceText; }
    void setMissingDeviceText(const QString& text);
    QString lowLatencyText() const { return m_presetNames[0]; }
    void setLowLatencyText(const QString& text) { setPresetName(0, text); }
    QString normalLatencyText() const { return m_presetNames[1]; }
    void setNormalLatencyText(const QString& text) { setPresetName(1, text); }
    QString safeLatencyText() const { return m_presetNames[2]; }
    void setSafeLatencyText(const QString& text) { setPresetName(2, text); }
    QString realtimeDirectText() const { return m_runningTexts[0]; }
    void setRealtimeDirectText(const QString& text) { setRunningText(0, text); }
    QString realtimeKitText() const { return m_runningTexts[1]; }
    void setRealtimeKitText(const QString& text) { setRunningText(1, text); }
    QString realtimeRefusedText() const { return m_runningTexts[2]; }
    void setRealtimeRefusedText(const QString& text) { setRunningText(2, text); }
    QString lockedMemoryText() const { return m_runningTexts[3]; }
    void setLockedMemoryText(const QString& text) { setRunningText(3, text); }
    QString preListenOffText() const { return m_preListenOffText; }
    void setPreListenOffText(const QString& text);

private:
    void setPresetName(std::size_t preset, const QString& text);
    void showDevices();
    void showPreListenDevices();
    // Fills list with the default device, the listed devices and the missing one.
    void fillDevices(QComboBox* list, const std::string& missing) const;
    void showPresets();
    void setRunningText(std::size_t which, const QString& text);
    void showRunning();

    std::vector<OutputDevice> m_devices;
    std::string m_missingDevice;  // a chosen device that is not listed
    std::string m_missingPreListenDevice;
    QString m_defaultDeviceText;
    QString m_missingDeviceText;
    QString m_preListenOffText;
    std::array<QString, 3> m_presetNames;
    std::array<QString, 4> m_runningTexts;
    RealtimeGrant m_realtime;
    LockedMemoryFigures m_memory;

    QLabel* m_deviceLabel = nullptr;
    QComboBox* m_deviceList = nullptr;
    QLabel* m_preListenLabel = nullptr;
    QComboBox* m_preListenList = nullptr;
    QLabel* m_latencyLabel = nullptr;
    QButtonGroup* m_presets = nullptr;
    QRadioButton* m_latencyLow = nullptr;
    QRadioButton* m_latencyNormal = nullptr;
    QRadioButton* m_latencySafe = nullptr;
    QLabel* m_loudnessTargetLabel = nullptr;
    QComboBox* m_loudnessTargetList = nullptr;
    QLabel* m_runningLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

}  // namespace tafelton
