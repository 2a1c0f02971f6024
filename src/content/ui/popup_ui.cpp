#include "content/ui/popup_ui.h"

#include "content/ui/sprites.h"
#include "content/ui/ui_kit.h"
#include "platform/engine/engine.h"

#include "sound/sound_names.h"
namespace content {

using namespace platform;

void BuildRatingPopup(SceneObject& popup, RatingPopupController& rating) {
    // Hung from the bottom like the sell step's quality card and TAKE, and
    // tall enough to cover the card whatever the screen's height; TAKE
    // stays visible under it, dimmed.
    constexpr Vector2 kCard{480, 460};
    SceneObject& card = Panel(popup, "Card", Bottom(226, kCard), Color::Hex(0x2b2f55), 36);
    rating.CloseButton = &IconButton(card, "CloseButton", TopRight({14, 14}, {72, 72}), CloseIcon(), palette::Pink);

    SceneObject& stars = Node(card, "StarsLogic", Center({0, 0}, kCard));
    // Low enough to leave the close button in the corner above the title's end.
    Label(stars, "Title", Top(88, {440, 60}), "Enjoying Glintora?", 38);
    Label(stars, "Text", Top(144, {440, 40}), "Tap the stars to rate us", 26);
    rating.StarsProgressSpritesList = {StarIcon(false), StarIcon(true)};
    for (int i = 0; i < 5; ++i) {
        SceneObject& starObj = Node(stars, "Star" + std::to_string(i + 1), Top(200, {80, 80}, (i - 2) * 84.f));
        starObj.AddComponent<UiImage>().sprite = rating.StarsProgressSpritesList[0];
        rating.ListStarsRateProgress.push_back(&starObj.AddComponent<UiButton>());
        rating.ListStarsRateProgress.back()->clickSound = sounds::kClick;
    }
    // Until a star is chosen the button shows dimmed; the controller lifts it.
    rating.RateButton = &Button(stars, "RateButton", Bottom(44, {260, 100}), "RATE", palette::Green, 38);
    rating.RateButton->interactable = false;
    rating.RateButton->Object().AddComponent<UiGroupOpacity>().alpha = 0.85f;

    SceneObject& review = Node(card, "ReviewLogic", Center({0, 0}, kCard));
    Label(review, "Title", Top(84, {440, 60}), "Tell us more", 38);
    SceneObject& field = Panel(review, "ReviewText", Top(160, {420, 130}), Color::Hex(0xf3f4fb), 18);
    auto& input = field.AddComponent<UiTextInput>();
    input.placeholder = "What could be better?";
    rating.ReviewText = &input;
    rating.ReviewButton = &Button(review, "ReviewButton", Bottom(44, {260, 100}), "SEND", palette::Blue, 38);
    review.Hide();
    rating.StarsLogic = &stars;
    rating.ReviewLogic = &review;

    const Settings& s = Engine::Current().GetSettings();
    rating.EmailForReview = s.GetString("feedback_email");
    rating.EmailPass = s.GetString("feedback_password");
    rating.smtpHost = s.GetString("smtp_host");
    rating.smtpPort = s.GetInt("smtp_port", 587);
    rating.smtpCaFile = s.GetString("smtp_ca_file");
    rating.storeAddress = s.GetString("store_url", "https://play.google.com");
}

}  // namespace content
