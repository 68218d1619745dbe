#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/control.h"

// The skin notifier: the skin window tells every receiver (the main window) which background
// the user chose. An observer keeps its receivers, and each receiver the observers it was
// attached to, in maps ordered by a running number, so they are called in the order they were
// attached. Both sides forget each other when either is destroyed, so a destroyed window is
// never called. UI thread only.
namespace korvane::ui {

// The background chosen in the skin window.
struct SkinChangedParam {
    bool isColour = false;  // true: `colour`; false: the picture `image`
    Argb colour = 0;
    // The picture as the skin names images: relative to the skin folder, or absolute.
    std::string image;

    friend bool operator==(const SkinChangedParam&, const SkinChangedParam&) = default;
};

template <typename Result, typename Param>
class ReceiverImpl;

template <typename Result, typename Param>
class ObserverImpl {
  public:
    using Receiver = ReceiverImpl<Result, Param>;

    ObserverImpl() = default;
    ObserverImpl(const ObserverImpl&) = delete;
    ObserverImpl& operator=(const ObserverImpl&) = delete;
    virtual ~ObserverImpl() {
        // Receivers outliving the observer must not detach from it later.
        const auto receivers = std::move(receivers_);
        receivers_.clear();
        for (const auto& [key, receiver] : receivers) receiver->forgetObserver(this);
    }

    // Adds `receiver` after the others (a null one is ignored) and tells it about this observer.
    virtual void AttachReceiver(Receiver* receiver) {
        if (receiver == nullptr) return;
        receivers_[next_] = receiver;
        receiver->AttachObserver(this);
        ++next_;
    }

    // Removes the first entry of `receiver` (a null one is ignored).
    virtual void DetachReceiver(Receiver* receiver) {
        if (receiver == nullptr) return;
        for (auto it = receivers_.begin(); it != receivers_.end(); ++it) {
            if (it->second == receiver) {
                receivers_.erase(it);
                receiver->forgetObserver(this);
                return;
            }
        }
    }

    // Every receiver's OnSkinChanged with its own copy of `param`, in the order of attaching.
    // A receiver detached (or destroyed) by an earlier one is skipped.
    virtual void SendToAll(Param param) {
        for (int key : keys()) {
            if (auto it = receivers_.find(key); it != receivers_.end()) it->second->OnSkinChanged(param);
        }
    }

    // Every receiver's OnAsked with `param` and this observer, in the order of attaching.
    virtual void AskAll(Param param) {
        for (int key : keys()) {
            if (auto it = receivers_.find(key); it != receivers_.end()) it->second->OnAsked(param, this);
        }
    }

    // The receivers in the order they are called (tests).
    std::vector<Receiver*> receivers() const {
        std::vector<Receiver*> out;
        for (const auto& [key, receiver] : receivers_) out.push_back(receiver);
        return out;
    }

  private:
    friend class ReceiverImpl<Result, Param>;

    std::vector<int> keys() const {
        std::vector<int> out;
        for (const auto& [key, receiver] : receivers_) out.push_back(key);
        return out;
    }

    // The receiver is going away: all its entries go.
    void dropReceiver(Receiver* receiver) {
        std::erase_if(receivers_, [receiver](const auto& entry) { return entry.second == receiver; });
    }

    std::map<int, Receiver*> receivers_;
    int next_ = 0;
};

template <typename Result, typename Param>
class ReceiverImpl {
  public:
    using Observer = ObserverImpl<Result, Param>;

    ReceiverImpl() = default;
    ReceiverImpl(const ReceiverImpl&) = delete;
    ReceiverImpl& operator=(const ReceiverImpl&) = delete;
    virtual ~ReceiverImpl() {
        const auto observers = std::move(observers_);
        observers_.clear();
        for (const auto& [key, observer] : observers) observer->dropReceiver(this);
    }

    // Notes `observer` (called by the observer's AttachReceiver); the new running number.
    virtual int AttachObserver(Observer* observer) {
        observers_[next_] = observer;
        ++next_;
        return next_;
    }

    // Detaches from every observer this receiver was attached to.
    virtual void DetachFromAll() {
        const auto observers = observers_;
        for (const auto& [key, observer] : observers) observer->DetachReceiver(this);
        observers_.clear();
    }

    virtual Result OnSkinChanged(Param /*param*/) { return Result{}; }
    virtual Result OnAsked(Param /*param*/, Observer* /*observer*/) { return Result{}; }

    // The observers in the order they attached this receiver (tests).
    std::vector<Observer*> observers() const {
        std::vector<Observer*> out;
        for (const auto& [key, observer] : observers_) out.push_back(observer);
        return out;
    }

  private:
    friend class ObserverImpl<Result, Param>;

    // The observer detached this receiver once, or is going away.
    void forgetObserver(Observer* observer) {
        for (auto it = observers_.begin(); it != observers_.end(); ++it) {
            if (it->second == observer) {
                observers_.erase(it);
                return;
            }
        }
    }

    std::map<int, Observer*> observers_;
    int next_ = 0;
};

using SkinObserver = ObserverImpl<int, SkinChangedParam>;
using SkinReceiver = ReceiverImpl<int, SkinChangedParam>;

// The process's one skin notifier: made on first use, never destroyed (windows of any
// lifetime may detach from it until the process ends).
SkinObserver& SkinNotifier();

}  // namespace korvane::ui
