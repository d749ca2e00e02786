/*
 * Holds a player and a bank manager, starts them in that order and forwards the bank calls. Either
 * may be null, and its steps are then skipped.
 */
#include "sound/SoundManager.h"

#include <string>

#include "platform/host/Host.h"

namespace FrameWork {

void SoundManager::InitSoundManager(std::shared_ptr<ISoundPlayer> player,
                                    std::shared_ptr<ISoundResManager> resManager) {
    // While the player's Init runs, BankManager still returns the earlier manager, or null the
    // first time.
    m_player = std::move(player);
    if (m_player) m_player->Init();
    m_resManager = std::move(resManager);
    if (m_resManager) m_resManager->Init();
}

void SoundManager::UnLoadAllSoudBank() {
    if (m_resManager) m_resManager->UnLoadAllSoudBank();
}

void SoundManager::ReLoadAllBank() {
    if (m_resManager) m_resManager->ReLoadAllBank();
}

void SoundManager::PlayEffect(int id, const std::function<void()>& cb) {
    if (auto* hostPtr = host::Host::CurrentOrNull())
        hostPtr->Records().Add("sound", "PlayEffect", std::to_string(id));
    // Runs before PlayEffect returns, so callers must be ready for the callback inside their own
    // call.
    if (cb) cb();
}

}  // namespace FrameWork
