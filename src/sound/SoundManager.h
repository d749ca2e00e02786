#pragma once
#include <functional>
#include <memory>

#include "framework/ManagerInstance.h"
#include "framework/JournaledManager.h"
#include "sound/ISoundPlayer.h"
#include "sound/ISoundResManager.h"

namespace FrameWork {

// The sound manager: sounds by id through a player and a bank manager. So
// far it keeps and starts the two and passes the bank calls on; sounds by id
// come with the sound work.
class SoundManager : public JournaledManager, public ManagerInstance<SoundManager> {
public:
    SoundManager() : JournaledManager("SoundManager") {}

    // Keeps the player and starts it, then keeps the bank manager and
    // starts it.
    void InitSoundManager(std::shared_ptr<ISoundPlayer> player, std::shared_ptr<ISoundResManager> resManager);
    // Both do nothing without a bank manager.
    void UnLoadAllSoudBank();
    void ReLoadAllBank();

    // Plays the effect registered under `id` and runs `cb` when it ends.
    // No bank registers effects yet, so every id is unknown and `cb` (when
    // given) runs at once; the request is recorded ("sound", "PlayEffect",
    // id) so callers can be checked.
    void PlayEffect(int id, const std::function<void()>& cb = nullptr);

    ISoundPlayer* Player() const { return m_player.get(); }
    ISoundResManager* BankManager() const { return m_resManager.get(); }

private:
    std::shared_ptr<ISoundPlayer> m_player;
    std::shared_ptr<ISoundResManager> m_resManager;
};

}  // namespace FrameWork
