// What a movie tile asks of the canvas it sits on: the authoring canvas implements it, tests give
// a fake. The tile finds it as its parent widget.
#pragma once

class DVDMovieView;
class QKeyEvent;
class QMouseEvent;

class MovieCanvas {
public:
    virtual ~MovieCanvas() = default;

    // A mouse release on an enabled tile: selection.
    virtual void movieClicked(DVDMovieView* tile, QMouseEvent* event) = 0;
    // The pointer moved past the drag distance with the button held on an enabled tile.
    virtual void movieDragged(DVDMovieView* tile, QMouseEvent* event) = 0;
    // Every key a tile receives, enabled or not.
    virtual void keyDown(QKeyEvent* event) = 0;
    // The identity the tiles' notifications carry as their sender: the canvas object the document
    // observes.
    virtual const void* notificationSender() const = 0;
};
