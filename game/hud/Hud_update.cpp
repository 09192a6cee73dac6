// The HUD's frame: the fade timer, the typing line, message ageing, panels, special-attack widgets, sights,
// objective lines, the reload bar and the ammunition counts, in that order, then the children.
#include "engine/core/Engine.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Texture.h"
#include "engine/text/Sprite.h"
#include "engine/text/TextObject.h"
#include "game/hud/Hud.h"
#include "game/hud/HudMessage.h"
#include "game/hud/HudPlayers.h"

namespace {

void ShowText(TextObject* text, bool visible) {
    if (!text)
        return;
    text->visible = visible;
    text->Refresh();
}

void Blink(Sprite* light) {
    light->SetAlpha(255, true);
    light->FadeAlpha(1.0f, 3.0f, 255, 0);
}

} // namespace

void Hud::Update(float dt) {
    const float realDt = g_engine ? g_engine->GetRealDt() : 0.0f;
    m_fadeEnd -= realDt;
    if (m_fadeEnd < 0)
        m_fadeEnd = 0;
    UpdateTypingLine();
    for (auto it = m_messages.begin(); it != m_messages.end();) {
        HudMessage* message = *it;
        message->life -= realDt;
        if (message->life < 0) {
            it = m_messages.erase(it);
            RemoveMessage(message);
            continue;
        }
        ShowText(message->text, m_shown);
        ShowSprite(message->bullet, m_shown);
        ++it;
    }
    UpdatePanels();
    UpdateWidgets(dt);
    UpdateSights();
    UpdateObjectiveLines();
    UpdateReloadBar();
    UpdateAmmunition();
    SceneNode::Update(dt);
}

void Hud::UpdateTypingLine() {
    const bool visible = m_typing && m_shown;
    ShowSprite(m_typingBackground, visible);
    if (m_prompt) {
        m_prompt->x = 0;
        m_prompt->y = static_cast<float>(m_height - GetLineHeight());
        ShowText(m_prompt, visible);
    }
    if (m_typed) {
        m_typed->x = m_prompt ? m_prompt->GetWidth() : 0;
        m_typed->y = static_cast<float>(m_height - GetLineHeight());
        ShowText(m_typed, visible);
    }
}

void Hud::UpdatePanels() {
    const bool god = m_players->IsGodMode();
    for (HealthPanel& panel : m_panels) {
        const bool visible = m_shown && panel.used;
        for (Sprite* sprite : {panel.shadow, panel.layer1, panel.layer2, panel.barBackground, panel.bar})
            ShowSprite(sprite, visible);
        for (TextObject* text : {panel.name, panel.label, panel.scoreText})
            ShowText(text, visible);
        if (!panel.used)
            continue;
        const float f = panel.healthFraction;
        float q = (1 - f) * 4;
        int n = 0;
        while (q > 1) {
            q -= 1;
            n += 1;
        }
        if (n >= 4) {
            q = 1;
            n = 3;
        }
        if (god) {
            panel.layer2->SetAlpha(0, true);
            panel.layer1->SetTexture(m_healthGod);
            panel.layer2->SetTexture(m_healthGod);
        } else {
            panel.layer1->SetTexture(m_health[n]);
            panel.layer2->SetTexture(m_health[n + 1]);
            panel.layer2->SetAlpha(static_cast<int>(q * 255), true);
        }
        const float y = static_cast<float>(panel.y);
        const float W = static_cast<float>(m_width);
        panel.bar->SetRect(W - 8, y + 62 - static_cast<int>(f * 60), W - 2, y + 62);
    }
}

void Hud::UpdateWidgets(float dt) {
    const bool lit = m_shown && !IsNetworked();
    for (int s = 0; s < kWidgetCount; ++s)
        UpdateWidget(s, dt, lit);
}

void Hud::UpdateWidget(int s, float dt, bool lit) {
    SpecialAttackWidget& widget = m_widgets[s];
    const float H = static_cast<float>(m_height);
    const HudSpecialAttackState state = m_players->GetSpecialAttackState(s);
    if (widget.keyLetter) {
        widget.keyLetter->x = 49.0f + 68 * s;
        widget.keyLetter->y = H - 18;
    }
    if (state.ready) {
        widget.mode = SpecialAttackWidget::kReady;
        for (Sprite* light : widget.lights) {
            ShowSprite(light, lit);
            light->SetAlpha(255, true);
        }
        ShowText(widget.timer, false);
        ShowText(widget.keyLetter, lit);
        widget.ring->SetDepth(0.9f);
        widget.keyIcon->SetDepth(1.0f);
        ShowSprite(widget.radar, false);
    } else if (state.inFlight) {
        if (widget.mode != SpecialAttackWidget::kInFlight) {
            widget.mode = SpecialAttackWidget::kInFlight;
            for (Sprite* light : widget.lights)
                ShowSprite(light, false);
            ShowText(widget.timer, false);
            ShowText(widget.keyLetter, false);
            widget.ring->SetDepth(1.0f);
            widget.keyIcon->SetDepth(0.9f);
            ShowSprite(widget.radar, false);
        }
    } else if (state.reloadLeft > 0) {
        if (widget.mode != SpecialAttackWidget::kReloading) {
            widget.mode = SpecialAttackWidget::kReloading;
            widget.radarAngle = 0;
            for (Sprite* light : widget.lights) {
                ShowSprite(light, lit);
                light->SetAlpha(0, true);
            }
            ShowText(widget.keyLetter, false);
            if (widget.timer) {
                widget.timer->x = 36.0f + 68 * s;
                widget.timer->y = H - 36;
                widget.timer->centred = true;
            }
            ShowText(widget.timer, lit);
            widget.ring->SetDepth(1.0f);
            widget.keyIcon->SetDepth(0.9f);
            ShowSprite(widget.radar, lit);
        }
    } else {
        widget.mode = SpecialAttackWidget::kHidden;
        for (Sprite* light : widget.lights)
            ShowSprite(light, false);
        ShowText(widget.keyLetter, false);
        ShowText(widget.timer, false);
        ShowSprite(widget.radar, false);
    }

    if (widget.mode == SpecialAttackWidget::kHidden || !lit) {
        ShowSprite(widget.ring, false);
        ShowSprite(widget.keyIcon, false);
        ShowText(widget.keyLetter, false);
        ShowText(widget.timer, false);
        ShowSprite(widget.radar, false);
        if (!lit)
            for (Sprite* light : widget.lights)
                ShowSprite(light, false);
        return;
    }
    ShowSprite(widget.ring, true);
    ShowSprite(widget.keyIcon, true);
    if (widget.mode == SpecialAttackWidget::kReady || widget.mode == SpecialAttackWidget::kReloading)
        for (Sprite* light : widget.lights)
            ShowSprite(light, true);
    if (widget.mode != SpecialAttackWidget::kReloading)
        return;
    const int left = static_cast<int>(state.reloadLeft);
    if (widget.timer) {
        widget.timer->Printf("%d:%02d", left / 60, left % 60);
        ShowText(widget.timer, true);
    }
    ShowSprite(widget.radar, true);
    const float oldAngle = widget.radarAngle;
    float angle = oldAngle + dt * 60.0f;
    while (angle >= 360.0f)
        angle -= 360.0f;
    widget.radarAngle = angle;
    widget.radar->SetRect(4.0f + 68 * s, H - 68, 68.0f + 68 * s, H - 4);
    widget.radar->SetRotation(36.0f + 68 * s, H - 36, angle * kDegreesToRadians);
    if (angle < oldAngle) {
        Blink(widget.lights[0]);
        return;
    }
    for (int i = 1; i <= 5; ++i) {
        const float threshold = 60.0f * i;
        if (oldAngle < threshold && threshold <= angle) {
            Blink(widget.lights[i]);
            return;
        }
    }
}

void Hud::UpdateSights() {
    // The hit arrows show whenever the HUD does; their alpha says whether one is lit.
    for (Sprite* arrow : m_arrows)
        ShowSprite(arrow, m_shown);
    const bool zoomed = m_players->IsZoomed();
    for (Sprite* binocular : m_binoculars)
        ShowSprite(binocular, m_shown && zoomed);
    const bool crosshair = m_shown && g_showCrosshair && m_crosshairIndex >= 0 && !zoomed;
    if (crosshair) {
        const Texture* t = m_crosshairs[m_crosshairIndex];
        const float W = static_cast<float>(m_width), H = static_cast<float>(m_height);
        const float w = t ? static_cast<float>(t->GetWidth()) : 0,
                    h = t ? static_cast<float>(t->GetHeight()) : 0;
        m_crosshair->SetRect((W - w) / 2, (H - h) / 2, (W + w) / 2, (H + h) / 2);
    }
    ShowSprite(m_crosshair, crosshair);
}

void Hud::UpdateObjectiveLines() {
    const bool zoomed = m_players->IsZoomed();
    for (int i = 0; i < kObjectiveLineCount; ++i) {
        const bool visible = i < m_linesTaken && m_shown && !zoomed;
        ShowText(m_objectiveLines[i].text, visible);
        ShowSprite(m_objectiveLines[i].bullet, visible);
    }
}

void Hud::UpdateReloadBar() {
    if (!(m_players->GetFirePeriod() >= 2.0f)) {
        ShowSprite(m_reloadBackground, false);
        ShowSprite(m_reloadBar, false);
        return;
    }
    const float p = 1 - m_players->GetReloadFraction();
    ShowSprite(m_reloadBackground, m_shown);
    ShowSprite(m_reloadBar, m_shown);
    const float left = static_cast<float>((m_width - 200) / 2 + 2);
    const float H = static_cast<float>(m_height);
    m_reloadBar->SetRect(left, H - 18, left + static_cast<int>(196 * p), H - 12);
    if (p - 1 > -0.00001f)
        m_reloadBar->SetColor(0, 178, 0);
    else
        m_reloadBar->SetColor(255, 0, 0);
}

void Hud::UpdateAmmunition() {
    const int kind = m_players->CurrentAmmoKind();
    if (kind >= 0 && kind < kAmmoKindCount) {
        if (kind != m_shownAmmoKind) {
            m_ammoIcon->SetTexture(m_ammo[kind]);
            m_shownAmmoKind = kind;
        }
        ShowSprite(m_ammoIcon, m_shown);
        if (m_ammoText) {
            m_ammoText->Printf("%d", m_players->AmmoCount(kind));
            ShowText(m_ammoText, m_shown);
        }
    } else {
        ShowSprite(m_ammoIcon, false);
        ShowText(m_ammoText, false);
    }
    const int grenades = m_players->AmmoCount(9);
    ShowSprite(m_grenadeIcon, m_shown && grenades > 0);
    if (m_grenadeText) {
        m_grenadeText->Printf("%d", grenades);
        ShowText(m_grenadeText, m_shown && grenades > 0);
    }
}
