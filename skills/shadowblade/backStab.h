#pragma once

#include "skills/shadowblade/shadowbladeBlow.h"
#include "skills/skillLevels.h"

// A weapon blow that pierces armor and gains damage the more squarely the
// Shadowblade stands behind its victim. Its action name is "Backstab"; the
// skill's key is "BackStab".
class BackStabAction : public ShadowbladeBlow
{
public:
    BackStabAction();

    Action* Clone() override;
    bool CanUse(Creature* creature) override;

    // Radians: the widest facing angle that still gives a bonus.
    float mDamageBonusAngle;
    // Added at a facing angle of 0, falling to nothing at mDamageBonusAngle.
    float mDamageBonus;
    float mPercentArmorPenetration;

protected:
    void Land(Creature* executor, Creature* victim) override;
};

class BackStab : public KeyedSkill<BackStab>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float damageBonusAngle = 0.0f;
        float damageBonus = 0.0f;
        float percentArmorPenetration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    Action* mAction = nullptr;
};
