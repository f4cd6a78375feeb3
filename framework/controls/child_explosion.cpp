/*
 * Sets one explosion on the suite controls among a widget's direct children; AsKvControl returns
 * null for others, which are skipped.
 */
#include "framework/controls/child_explosion.h"

#include "framework/controls/kv_perform.h"

namespace kv {

void SetChildControlsExplosion(QWidget* parent, TExplosionProperty explosion) {
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (TKvControl* control = AsKvControl(w)) {
            control->SetKvExplosion(explosion);
        }
    }
}

} // namespace kv
